#include "rounds.h"

#include <algorithm>

#include "judge_output.h"
#include "verdict.h"

namespace outside {

int32_t stopArgumentMs(int32_t refMs) {
    return static_cast<int32_t>(std::min<int64_t>(kStopFactor * refMs, INT32_MAX));
}

bool needsRounds(const Outcome &outcome) {
    if (outcome.verdict == "demasiado_lenta") return true;
    return outcome.verdict == "correcta" && outcome.overheadPct.value_or(0) >= kBandLowPct;
}

std::vector<Job> roundJobs(const std::string &solutionJudge, const std::string &refJudge, int32_t refMs,
                           const Limits &solutionLimits, Isolation isolation) {
    return {judgeJob(solutionJudge, {std::to_string(stopArgumentMs(refMs))}, solutionLimits, isolation),
            judgeJob(refJudge, {}, judgeLimits(refMs, 0), isolation)};
}

Round roundOf(const std::string &solutionOut, const std::string &referenceOut) {
    return {printedTimeMs(referenceOut), printedTimeMs(solutionOut), wasStopped(solutionOut)};
}

bool roundsDecided(const std::vector<Round> &rounds) {
    return std::any_of(rounds.begin(), rounds.end(), [](const Round &round) { return round.stopped; });
}

Round leastOfEach(const std::vector<Round> &rounds) {
    Round least = rounds[0];
    for (const Round &round : rounds) {
        least.refMs = std::min(least.refMs, round.refMs);
        if (round.solutionMs < least.solutionMs) {
            least.solutionMs = round.solutionMs;
            least.stopped = round.stopped;
        }
    }
    return least;
}

RoundsVerdict combineRounds(const std::vector<Round> &rounds) {
    Round least = leastOfEach(rounds);
    int32_t overheadPct = harness::computeOverheadPct(least.solutionMs, least.refMs);
    // A stopped run went past 1.8 times twice the reference it was given:
    // far too slow, even where the reference measured beside it was higher.
    return {least, overheadPct, overheadPct > harness::kThresholdPct || least.stopped};
}

}  // namespace outside
