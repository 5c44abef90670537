// asignarprev-memory: the judge's fixed cases and size sweep, one tree of
// each shape of the benchmark's largest size and the extended checks' shaped
// trees, linked by the solution under AddressSanitizer and UndefinedBehaviorSanitizer.
// Nothing is timed: the first report of a sanitizer ends the run, and the
// last title before it says where. Under a checker (harness/call_report.h)
// it makes the same calls and reports each; the checker prints the titles,
// checks every call and alone says that the run ended clean.
#include <cstdio>

#include "extra/sessions.h"
#include "harness/benchmark.h"
#include "harness/call_report.h"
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
    std::printf(harness::kMemorySweepTreeFormat, harness::kMemoryTreePrefix, harness::kShapeNames[shape], n);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **) {
    // The fixed seed of the extended checks' trees: the run is checked, not
    // measured, and repeats itself.
    constexpr uint64_t kSeed = 42;
    if (harness::checked() && argc == 1) {
        harness::runFixedCases();
        harness::runSizeSweep();
        harness::runBenchmarkSize(harness::kBenchmarkMaxSize);
        extra::runChecks(kSeed, extra::reportingSession(), extra::Trees::kShaped);
        harness::report(harness::ReportKind::kEnd, 0);
        return 0;
    }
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
    // Each tree is named before it is linked. The random trees, four fifths
    // of the run's CPU time, found no fault in the fixtures that the trees
    // before them miss (docs/judging.md).
    extra::OwnSession session(true);
    extra::runChecks(kSeed, session, extra::Trees::kShaped);
    std::puts(harness::kMemoryCleanText);
    harness::markVerdictReached();
    return 0;
}
