/*
 * Runs the judge briefly and scales its partial benchmark time to a full one, to compare with the
 * project's own.
 */
#include "probe.h"

#include "benchmark.h"
#include "judge_output.h"
#include "judge_run.h"

namespace outside {

Job probeJob(const std::string &judge, const Limits &limits, Isolation isolation) {
    return judgeJob(judge, {std::to_string(kProbeArgMs)}, limits, isolation);
}

int64_t projectedMs(const std::string &out) {
    int64_t timeMs = printedTimeMs(out);
    int64_t done = stoppedAfterSize(out);
    if (done <= 0) return timeMs;
    // Sizes 1 to n hold n (n + 1) / 2 nodes a shape.
    double all = static_cast<double>(harness::kBenchmarkMaxSize) * (harness::kBenchmarkMaxSize + 1);
    // The halves cancel: with a largest size of 100, 180 ms up to size 10 gives 180 * 10100 / 110
    // = 16527.
    return static_cast<int64_t>(static_cast<double>(timeMs) * all / (static_cast<double>(done) * (done + 1)));
}

bool isFar(int64_t projectedMs, int64_t ownProjectedMs) {
    return ownProjectedMs > 0 && projectedMs >= kFarRatio * ownProjectedMs;
}

}  // namespace outside
