// The judge: fixed cases, size sweep, benchmark and verdict, in that order.
#include <cstdint>

#include "harness/benchmark.h"
#include "harness/exit_guard.h"
#include "harness/fixed_cases.h"
#include "harness/size_sweep.h"
#include "harness/verdict.h"

int main(int argc, char **argv) {
    harness::installExitGuard();
    harness::checkArgument(argc, argv);
    harness::runFixedCases();
    harness::runSizeSweep();
    int32_t elapsedMs = harness::runBenchmark(harness::decidedFailMs(argc, argv));
    return harness::runVerdict(argc, argv, elapsedMs);
}
