// asignarprev-memory: the judge's fixed cases and size sweep, one tree of
// each shape of the benchmark's largest size and the extended checks' trees,
// linked by the solution under AddressSanitizer and UndefinedBehaviorSanitizer.
// Nothing is timed: the first report of a sanitizer ends the run.
#include <cstdio>

#include "extra/suites.h"
#include "harness/benchmark.h"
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
    // The benchmark's largest trees, linked as it links them, before the
    // extended checks: one of those that fails ends the run.
    std::printf(harness::kMemoryShapesFormat, harness::kBenchmarkMaxSize);
    harness::runBenchmarkSize(harness::kBenchmarkMaxSize);
    // A fixed seed: the run is checked, not measured, and repeats itself.
    extra::runChecks(42);
    std::puts(harness::kMemoryCleanText);
    harness::markVerdictReached();
    return 0;
}
