#include "rounds.h"

#include <algorithm>

#include "judge_output.h"
#include "verdict.h"

namespace outside {

int32_t stopArgumentMs(int32_t refMs) {
    return static_cast<int32_t>(std::min<int64_t>(kStopFactor * refMs, INT32_MAX));
}

int32_t nextStopArgumentMs(int32_t refMs, const std::vector<Round> &rounds) {
    for (const Round &round : rounds) refMs = std::max(refMs, round.refMs);
    return stopArgumentMs(refMs);
}

int64_t checksAllowanceMs(int64_t probeCpuMs, int32_t probeTimeMs) {
    return 2 * std::max<int64_t>(probeCpuMs - probeTimeMs, 0) + 100;
}

bool cutDecides(int64_t cpuMs, int64_t checksMs, int32_t refMs) {
    return cpuMs - checksMs >= harness::firstTooSlowMs(refMs);
}

bool needsRounds(const Outcome &outcome) {
    if (outcome.verdict == "demasiado_lenta") return true;
    return outcome.verdict == "correcta" && outcome.overheadPct.value_or(0) >= kBandLowPct;
}

std::vector<Job> roundJobs(const std::string &solutionJudge, const std::string &refJudge, int32_t refMs,
                           int32_t stopMs, int64_t limitSeconds, Isolation isolation) {
    // A later round's higher bound gets limits to match, so that its stop
    // comes before its CPU limit.
    int32_t limitRefMs = std::max(refMs, static_cast<int32_t>(stopMs / kStopFactor));
    return {judgeJob(solutionJudge, {std::to_string(stopMs)}, judgeLimits(limitRefMs, limitSeconds), isolation),
            judgeJob(refJudge, {}, judgeLimits(refMs, 0), isolation)};
}

Round roundOf(const std::string &solutionOut, const std::string &referenceOut) {
    return {printedTimeMs(referenceOut), printedTimeMs(solutionOut), wasStopped(solutionOut)};
}

bool stoppedShortOfDeciding(const Round &round) {
    return round.stopped && round.solutionMs < harness::firstTooSlowMs(round.refMs);
}

bool roundsDecided(const std::vector<Round> &rounds) {
    if (rounds.empty()) return false;
    RoundsVerdict verdict = combineRounds(rounds);
    return verdict.least.stopped && verdict.overheadPct > harness::kThresholdPct;
}

bool stoppedShort(const std::vector<Round> &rounds) {
    return !rounds.empty() && std::all_of(rounds.begin(), rounds.end(), stoppedShortOfDeciding);
}

Round leastOfEach(const std::vector<Round> &rounds) {
    // A judged time that stopped short of deciding is a bound that a later
    // round passed: it counts only when no round did better.
    bool anyTells = !stoppedShort(rounds);
    Round least = {INT32_MAX, INT32_MAX, false};
    for (const Round &round : rounds) {
        least.refMs = std::min(least.refMs, round.refMs);
        if ((!anyTells || !stoppedShortOfDeciding(round)) && round.solutionMs < least.solutionMs) {
            least.solutionMs = round.solutionMs;
            least.stopped = round.stopped;
        }
    }
    return least;
}

RoundsVerdict combineRounds(const std::vector<Round> &rounds) {
    Round least = leastOfEach(rounds);
    int32_t overheadPct = harness::computeOverheadPct(least.solutionMs, least.refMs);
    // A least time that is still a stopped run's bound went past every bound
    // it was given: far too slow, even where a reference beside it was higher.
    return {least, overheadPct, overheadPct > harness::kThresholdPct || least.stopped};
}

}  // namespace outside
