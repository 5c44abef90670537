#include "verdicts/rounds.h"

#include <algorithm>

#include "harness/judge_lines.h"
#include "harness/verdict.h"
#include "verdicts/judge_output.h"

namespace verdicts {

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
    if (outcome.verdict == Verdict::kDemasiadoLenta) return true;
    return outcome.verdict == Verdict::kCorrecta && outcome.overheadPct.value_or(0) >= kBandLowPct;
}

Round roundOf(const std::string &solutionOut, const std::string &referenceOut) {
    return {printedTimeMs(referenceOut), printedTimeMs(solutionOut), wasStopped(solutionOut)};
}

bool stoppedShortOfDeciding(const Round &round) {
    return round.stopped && round.solutionMs < harness::firstTooSlowMs(round.refMs);
}

int decidingRounds(const std::vector<Round> &rounds) {
    auto decides = [](const Round &round) { return round.stopped && !stoppedShortOfDeciding(round); };
    return static_cast<int>(std::count_if(rounds.begin(), rounds.end(), decides));
}

bool roundsDecided(const std::vector<Round> &rounds) { return 2 * decidingRounds(rounds) > kRounds; }

bool stoppedShort(const std::vector<Round> &rounds) {
    return !rounds.empty() && std::all_of(rounds.begin(), rounds.end(), stoppedShortOfDeciding);
}

Round middleRound(const std::vector<Round> &rounds) {
    // A judged time that stopped short of deciding is a bound that a later
    // round passed: it counts only when no round did better.
    bool anyTells = !stoppedShort(rounds);
    std::vector<Round> telling;
    for (const Round &round : rounds) {
        if (!anyTells || !stoppedShortOfDeciding(round)) telling.push_back(round);
    }
    // Overheads compared as the cross products of the two ratios, exactly.
    auto lessOverhead = [](const Round &a, const Round &b) {
        return int64_t{a.solutionMs} * b.refMs < int64_t{b.solutionMs} * a.refMs;
    };
    auto middle = telling.begin() + static_cast<std::ptrdiff_t>((telling.size() - 1) / 2);
    std::nth_element(telling.begin(), middle, telling.end(), lessOverhead);
    return *middle;
}

RoundBatch RoundPlan::next(const std::vector<Round> &rounds, int32_t refMs, int most) {
    RoundBatch batch;
    if (!begun_) {
        begun_ = true;
        batch = firstBatch_;
    } else if (confirming_) {
        confirming_ = false;
        if (passBelowBand(rounds)) return batch;
        planned_ = started_ = 0;
        batch = {std::min(kRounds, most), nextStopArgumentMs(refMs, rounds), false, true};
    } else if (decided(rounds)) {
        return batch;
    } else if (stoppedShort(rounds) && started_ < kMaxRounds) {
        batch = {1, nextStopArgumentMs(refMs, rounds), true};
        started_ += 1;
        return batch;
    } else if (planned_ < kRounds) {
        // Against the highest bound yet: one that rounds before stopped
        // short of would stop this one short too.
        batch = {std::min(kRounds - planned_, most), nextStopArgumentMs(refMs, rounds)};
    }
    planned_ += batch.count;
    started_ += batch.count;
    return batch;
}

bool RoundPlan::decided(const std::vector<Round> &rounds) const { return !confirming_ && roundsDecided(rounds); }

bool passBelowBand(const std::vector<Round> &rounds) {
    auto stopped = [](const Round &round) { return round.stopped; };
    return !rounds.empty() && std::none_of(rounds.begin(), rounds.end(), stopped) &&
           combineRounds(rounds).overheadPct < kRoundBandLowPct;
}

RoundsVerdict combineRounds(const std::vector<Round> &rounds) {
    Round middle = middleRound(rounds);
    int32_t overheadPct = harness::computeOverheadPct(middle.solutionMs, middle.refMs);
    // A middle round that is still a stopped run's bound went past every
    // bound it was given: far too slow, even where a reference beside it was
    // higher.
    bool tooSlow = overheadPct > harness::kThresholdPct || middle.stopped;
    return {middle, overheadPct, tooSlow, !tooSlow && overheadPct < kFloorOverheadPct};
}

std::string floorDiagnostic(const RoundsVerdict &verdict) {
    return "el juez midio " + std::to_string(verdict.middle.solutionMs) + " ms y la referencia " +
           std::to_string(verdict.middle.refMs) + " ms: ni construir y liberar los arboles toma tan poco (" +
           std::to_string(kFloorOverheadPct) + " % es el minimo)";
}

int64_t projectedMs(const std::string &out) {
    int64_t timeMs = printedTimeMs(out);
    int64_t done = stoppedAfterSize(out);
    if (done <= 0) return timeMs;
    // Sizes 1 to n hold n (n + 1) / 2 nodes a shape.
    double all = static_cast<double>(harness::kBenchmarkMaxSize) * (harness::kBenchmarkMaxSize + 1);
    return static_cast<int64_t>(static_cast<double>(timeMs) * all / (static_cast<double>(done) * (done + 1)));
}

bool isFar(int64_t projectedMs, int64_t ownProjectedMs) {
    return ownProjectedMs > 0 && projectedMs >= kFarRatio * ownProjectedMs;
}

}  // namespace verdicts
