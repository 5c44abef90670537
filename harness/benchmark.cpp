#include "harness/benchmark.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "harness/call_report.h"
#include "harness/checks.h"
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

// Returns the span from the start reading to now in ms, less uncountedUs
// (the checks' time). A start reading that no longer matches the copy kept
// on the stack (a stray write of the solution reached it), or a span that
// runs backwards, cannot have been measured.
int32_t readElapsedMs(int64_t startCopy, int64_t uncountedUs) {
    int64_t now = getTime();
    if (startTime != startCopy || now < startTime) failImpossibleTime();
    int32_t elapsedMs = toElapsedMs(startTime + uncountedUs, now);
    if (elapsedMs < 0) failImpossibleTime();
    return elapsedMs;
}

// Fills size bytes at bytes from the kernel's randomness; a failure is
// reported through perror("getrandom") and exits 1.
void readRandom(void *bytes, size_t size) {
    char *at = static_cast<char *>(bytes);
    while (size > 0) {
        ssize_t got = getrandom(at, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            std::perror(kRandomErrorLabel);
            std::exit(1);
        }
        at += got;
        size -= static_cast<size_t>(got);
    }
}

// Returns the draw of the checked calls, from the kernel's randomness.
std::vector<unsigned char> drawCheckedCalls() {
    std::vector<uint64_t> draws(kCheckedCalls);
    readRandom(draws.data(), draws.size() * sizeof draws[0]);
    return checkedCalls(draws);
}

// Checks the list of t, of labels 1 to n, as the size sweep does, and
// returns the CPU time that the check took, which the benchmark does not count.
int64_t checkUncounted(const Node *t, int32_t n, const Node &sentinel, const Node *last) {
    int64_t before = getTime();
    checkList(t, n, sentinel, last);
    return getTime() - before;
}

// The benchmark under a checker: the same trees, built, linked behind the
// sentinel and released in the same order, each call reported; the checker
// takes the time and says when to stop.
void runReportedBenchmark() {
    Node sentinel;
    int32_t call = 0;
    report(ReportKind::kBenchmarkStart, 0);
    for (int32_t n = 1; n <= kBenchmarkMaxSize; ++n) {
        tree::forEachShape(n, [&](Node *t) {
            Node *last = linkBehind(t, sentinel);
            report(ReportKind::kBenchmarkCall, call++, t, last, &sentinel);
            tree::freeTree(t);
        });
        if (report(ReportKind::kBenchmarkSize, n)) break;
    }
}

}  // namespace

std::vector<unsigned char> checkedCalls(const std::vector<uint64_t> &draws) {
    std::vector<unsigned char> checked(kBenchmarkCalls, 0);
    for (int32_t i = 0; i < kCheckedCalls; ++i) {
        int32_t last = kBenchmarkCalls - kCheckedCalls + i;
        auto pick = static_cast<int32_t>(draws[static_cast<size_t>(i)] % static_cast<uint64_t>(last + 1));
        checked[static_cast<size_t>(checked[static_cast<size_t>(pick)] ? last : pick)] = 1;
    }
    return checked;
}

void runBenchmarkSize(int32_t n, void (*announce)(int shape)) {
    Node sentinel;
    int shape = 0;
    tree::forEachShape(n, [&](Node *t) {
        if (announce != nullptr) announce(shape);
        Node *last = linkBehind(t, sentinel);
        if (checked()) report(ReportKind::kLargestCall, shape, t, last, &sentinel);
        ++shape;
        tree::freeTree(t);
    });
}

int32_t runBenchmark(int64_t decidedFailMs) {
    if (checked()) {
        runReportedBenchmark();
        return 0;
    }
    std::puts("");
    std::puts(kBenchmarkRule);
    std::puts(kBenchmarkHeading);
    std::puts(kBenchmarkRule);
    std::puts("");

    // Drawn before the timed span; in it, each call costs one more byte read.
    // Every call is linked behind the sentinel, so that checked and unchecked
    // calls look the same to the solution.
    const std::vector<unsigned char> checked = drawCheckedCalls();
    const unsigned char *nextCall = checked.data();
    Node sentinel;
    // Every mode reads the time after every size, so that a reference run
    // and a judged run do the same work; the reading after the last size is
    // the end reading.
    startTime = getTime();
    const int64_t startCopy = startTime;
    int64_t uncountedUs = 0;
    int32_t elapsedMs = 0;
    for (int32_t n = 1; n <= kBenchmarkMaxSize; ++n) {
        tree::forEachShape(n, [&](Node *t) {
            Node *last = linkBehind(t, sentinel);
            if (*nextCall++ != 0) uncountedUs += checkUncounted(t, n, sentinel, last);
            tree::freeTree(t);
        });
        elapsedMs = readElapsedMs(startCopy, uncountedUs);
        if (elapsedMs >= decidedFailMs && n < kBenchmarkMaxSize) {
            std::printf(kStoppedFormat, n);
            break;
        }
    }

    if (elapsedMs != 0) std::printf(kTimeFormat, elapsedMs);
    return elapsedMs;
}

}  // namespace harness
