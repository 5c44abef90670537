// asignarprev-memory: the judge's fixed cases and size sweep, the extended
// checks' trees and one tree of each shape of the benchmark's largest size,
// linked by the solution under AddressSanitizer and UndefinedBehaviorSanitizer.
// Nothing is timed: the first report of a sanitizer ends the run.
#include <cstdio>

#include "extra/suites.h"
#include "harness/exit_guard.h"
#include "harness/fixed_cases.h"
#include "harness/judge_lines.h"
#include "harness/size_sweep.h"

int main(int argc, char **) {
    harness::installExitGuard();
    if (argc != 1) {
        std::fputs("Use: asignarprev-memory\n", stderr);
        return 2;
    }
    harness::runFixedCases();
    harness::runSizeSweep();
    // A fixed seed: the run is checked, not measured, and repeats itself.
    extra::runChecks(1);
    std::printf(harness::kMemoryShapesFormat, harness::kBenchmarkMaxSize);
    harness::checkShapes(harness::kBenchmarkMaxSize);
    std::puts(harness::kMemoryCleanText);
    harness::markVerdictReached();
    return 0;
}
