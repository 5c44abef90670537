// The judge: fixed cases, size sweep, benchmark and verdict, in that order.
#include <cstdint>

#include "harness/benchmark.h"
#include "harness/call_report.h"
#include "harness/exit_guard.h"
#include "harness/fixed_cases.h"
#include "harness/size_sweep.h"
#include "harness/verdict.h"

int main(int argc, char **argv) {
    // Under a checker the judge makes the calls and reports them; the
    // checker reads the argument, checks, times and gives the verdict.
    if (harness::checked()) {
        harness::runFixedCases();
        harness::runSizeSweep();
        harness::runBenchmark(0);
        harness::report(harness::ReportKind::kEnd, 0);
        return 0;
    }
    harness::installExitGuard();
    harness::checkArgument(argc, argv);
    harness::runFixedCases();
    harness::runSizeSweep();
    int32_t elapsedMs = harness::runBenchmark(harness::decidedFailMs(argc, argv));
    return harness::runVerdict(argc, argv, elapsedMs);
}
