#include "harness/verdict.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "harness/exit_guard.h"
#include "harness/judge_lines.h"
#include "harness/narrow.h"

namespace harness {
namespace {

static_assert(sizeof(long) == 8, "strtol must parse into a signed 64-bit value");

void recordReference(int32_t elapsedMs) {
    FILE *file = std::fopen(kRefFile, "w");
    if (file == nullptr) {
        std::perror(kRefFile);
        std::exit(1);
    }
    std::fprintf(file, "%d\n", elapsedMs);
    std::fclose(file);
}

void compareWithReference(int32_t refMs, int32_t elapsedMs) {
    int32_t overheadPct = computeOverheadPct(elapsedMs, refMs);
    std::printf(kReferenceFormat, refMs);
    std::printf(kOverheadFormat, overheadPct);
    if (overheadPct > kThresholdPct) {
        std::fflush(stdout);
        std::fwrite(kTooSlowText, 1, sizeof kTooSlowText - 1, stderr);
        std::exit(1);
    }
}

}  // namespace

bool isRecordArgument(const char *arg) { return std::strcmp(arg, "ref") == 0; }

int32_t parseRefMs(const char *arg) { return low32(std::strtol(arg, nullptr, 10)); }

int32_t computeOverheadPct(int32_t elapsedMs, int32_t refMs) {
    // One rounding per operation, in this order; the build keeps them unfused.
    double pct = static_cast<double>(elapsedMs) / static_cast<double>(refMs);
    pct = pct - 1.0;
    pct = pct * 100.0;
    pct = pct + 0.5;
    if (pct >= 2147483648.0) return INT32_MAX;
    // Written as a negation so that a NaN saturates too instead of converting.
    if (!(pct > -2147483649.0)) return INT32_MIN;
    return static_cast<int32_t>(pct);
}

int64_t firstTooSlowMs(int32_t refMs) {
    // The overhead never falls as the time grows when refMs is positive, so
    // the first failing time is found by bisection.
    if (refMs <= 0 || computeOverheadPct(INT32_MAX, refMs) <= kThresholdPct) return INT64_MAX;
    int32_t passes = 0;         // a time known to pass
    int32_t fails = INT32_MAX;  // a time known to fail
    while (fails - passes > 1) {
        int32_t middle = passes + (fails - passes) / 2;
        if (computeOverheadPct(middle, refMs) > kThresholdPct) {
            fails = middle;
        } else {
            passes = middle;
        }
    }
    return fails;
}

int64_t decidedFailMs(int argc, char **argv) {
    if (argc <= 1 || isRecordArgument(argv[1])) return INT64_MAX;
    return firstTooSlowMs(parseRefMs(argv[1]));
}

bool isUsableArgument(const char *arg) { return isRecordArgument(arg) || parseRefMs(arg) != 0; }

void checkArgument(int argc, char **argv) {
    if (argc <= 1 || isUsableArgument(argv[1])) return;
    std::fputs(kInvalidArgumentText, stderr);
    std::exit(2);
}

int runVerdict(int argc, char **argv, int32_t elapsedMs) {
    if (argc > 1) {
        if (isRecordArgument(argv[1])) {
            recordReference(elapsedMs);
        } else {
            compareWithReference(parseRefMs(argv[1]), elapsedMs);
        }
    }
    std::puts(kPassedLine);
    markVerdictReached();
    return 0;
}

}  // namespace harness
