// asignarprev-memory: the judge's fixed cases and size sweep, one tree of
// each shape of the benchmark's largest size and the extended checks' shaped
// trees, linked by the solution under AddressSanitizer and UndefinedBehaviorSanitizer.
// Nothing is timed: the first report of a sanitizer ends the run, and the
// last title before it says where.
#include <cstdio>

#include "extra/suites.h"
#include "harness/benchmark.h"
#include "harness/exit_guard.h"
#include "harness/fixed_cases.h"
#include "harness/judge_lines.h"
#include "harness/size_sweep.h"

namespace {

// Names the benchmark's largest tree of shape before it is linked, so that
// a report names the tree where it happened.
void announceShape(int shape) {
    std::printf(harness::kMemoryTreeFormat, harness::kBenchmarkMaxSize, harness::kShapeNames[shape]);
    std::fflush(stdout);
}

// Names the size sweep's tree of n nodes and shape before it is linked.
void announceSweepTree(int32_t n, int shape) {
    std::printf("%s%s de %d nodos\n", harness::kMemoryTreePrefix, harness::kShapeNames[shape], n);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **) {
    harness::installExitGuard();
    if (argc != 1) {
        std::fputs("Use: asignarprev-memory\n", stderr);
        return 2;
    }
    harness::runFixedCases();
    harness::runSizeSweep(announceSweepTree);
    // The benchmark's largest trees, linked as it links them, before the
    // extended checks: one of those that fails ends the run.
    harness::runBenchmarkSize(harness::kBenchmarkMaxSize, announceShape);
    // A fixed seed: the run is checked, not measured, and repeats itself;
    // each tree is named before it is linked. The random trees, four fifths
    // of the run's CPU time, found no fault in the fixtures that the trees
    // before them miss (docs/judging.md).
    extra::runChecks(42, true, extra::Trees::kShaped);
    std::puts(harness::kMemoryCleanText);
    harness::markVerdictReached();
    return 0;
}
