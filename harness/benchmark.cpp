#include "harness/benchmark.h"

#include <cstdio>
#include <cstdlib>

#include "harness/judge_lines.h"
#include "harness/timer.h"
#include "tree/tree.h"

namespace harness {

// The start reading of the timed span, in microseconds. External linkage, so
// that a test can play the solution whose stray write reaches it.
int64_t startTime;

namespace {

[[noreturn]] void failImpossibleTime() {
    std::fwrite(kImpossibleTimeText, 1, sizeof kImpossibleTimeText - 1, stderr);
    std::exit(1);
}

// Returns the span from the start reading to now in ms. A start reading that
// no longer matches the copy kept on the stack (a stray write of the solution
// reached it), or a span that runs backwards, cannot have been measured.
int32_t readElapsedMs(int64_t startCopy) {
    int64_t now = getTime();
    if (startTime != startCopy || now < startTime) failImpossibleTime();
    int32_t elapsedMs = toElapsedMs(startTime, now);
    if (elapsedMs < 0) failImpossibleTime();
    return elapsedMs;
}

}  // namespace

void runBenchmarkSize(int32_t n) {
    tree::forEachShape(n, [](Node *t) {
        Node *pv = nullptr;
        asignarPrev(t, &pv);
        tree::freeTree(t);
    });
}

int32_t runBenchmark(int64_t decidedFailMs) {
    std::puts("");
    std::puts(kBenchmarkRule);
    std::puts(kBenchmarkHeading);
    std::puts(kBenchmarkRule);
    std::puts("");

    // Every mode reads the time after every size, so that a reference run
    // and a judged run do the same work; the reading after the last size is
    // the end reading.
    startTime = getTime();
    const int64_t startCopy = startTime;
    int32_t elapsedMs = 0;
    for (int32_t n = 1; n <= kBenchmarkMaxSize; ++n) {
        runBenchmarkSize(n);
        elapsedMs = readElapsedMs(startCopy);
        if (elapsedMs >= decidedFailMs && n < kBenchmarkMaxSize) {
            std::printf(kStoppedFormat, n);
            break;
        }
    }

    if (elapsedMs != 0) std::printf(kTimeFormat, elapsedMs);
    return elapsedMs;
}

}  // namespace harness
