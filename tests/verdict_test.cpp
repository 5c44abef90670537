// The arithmetic of the time and the verdict, and the parsing of the argument.
#include "harness/verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>

#include "harness/timer.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::StrEq;

// Elapsed time and reference in milliseconds, with the whole percentage by which the first exceeds
// the second.
struct OverheadCase {
    int32_t elapsedMs;
    int32_t refMs;
    int32_t overheadPct;
};

class OverheadTest : public ::testing::TestWithParam<OverheadCase> {};

TEST_P(OverheadTest, RoundsAsTheVerdictPrintsIt) {
    const OverheadCase &c = GetParam();
    EXPECT_EQ(harness::computeOverheadPct(c.elapsedMs, c.refMs), c.overheadPct)
        << c.elapsedMs << " ms against " << c.refMs << " ms";
}

// The rows agree with adding one half to the percentage and dropping the fraction, which shifts
// negative whole values up by one: 50 against 100 is -50, then -49.5, then -49. Exact halves
// depend on floating point: 361 against 200 gives 81, yet 201 against 200 gives 0. Integer
// arithmetic would not reproduce both.
INSTANTIATE_TEST_SUITE_P(WorkedValues, OverheadTest,
                         ::testing::Values(OverheadCase{100, 100, 0}, OverheadCase{180, 100, 80},
                                           OverheadCase{181, 100, 81}, OverheadCase{200, 100, 100},
                                           OverheadCase{50, 100, -49}, OverheadCase{0, 100, -99},
                                           OverheadCase{360, 200, 80}, OverheadCase{361, 200, 81},
                                           OverheadCase{5, 3, 67}, OverheadCase{99, 100, 0}, OverheadCase{98, 100, -1},
                                           OverheadCase{201, 200, 0}, OverheadCase{100, -100, -199}));

// Results outside 32 bits stop at the nearest limit. 21474837 against 1 is 2147483600 and still
// fits; one millisecond more would be 2147483700, so INT32_MAX is expected.
INSTANTIATE_TEST_SUITE_P(OutOfRange, OverheadTest,
                         ::testing::Values(OverheadCase{INT32_MAX, 1, INT32_MAX}, OverheadCase{21474837, 1, 2147483600},
                                           OverheadCase{21474838, 1, INT32_MAX}, OverheadCase{INT32_MAX, -1, INT32_MIN},
                                           OverheadCase{INT32_MIN, 1, INT32_MIN}));

// The comparison is strict: exactly 80 % still passes.
TEST(Threshold, EightyPassesAndEightyOneFails) {
    EXPECT_FALSE(harness::computeOverheadPct(180, 100) > harness::kThresholdPct);
    EXPECT_TRUE(harness::computeOverheadPct(181, 100) > harness::kThresholdPct);
}

// INT64_MAX as the expected time means that no 32-bit time fails against that reference.
struct FirstTooSlowCase {
    int32_t refMs;
    int64_t firstTooSlowMs;
};

class FirstTooSlowTest : public ::testing::TestWithParam<FirstTooSlowCase> {};

TEST_P(FirstTooSlowTest, IsTheFirstTimeThatFailsAndTheOneBeforePasses) {
    const FirstTooSlowCase &c = GetParam();
    int64_t found = harness::firstTooSlowMs(c.refMs);
    EXPECT_EQ(found, c.firstTooSlowMs) << "reference " << c.refMs;
    // Past this guard the time fits in 32 bits, so the casts below keep its value; INT64_MAX would
    // be cut.
    if (found != INT64_MAX) {
        EXPECT_GT(harness::computeOverheadPct(static_cast<int32_t>(found), c.refMs), 80);
        EXPECT_LE(harness::computeOverheadPct(static_cast<int32_t>(found - 1), c.refMs), 80);
    }
}

INSTANTIATE_TEST_SUITE_P(References, FirstTooSlowTest,
                         ::testing::Values(FirstTooSlowCase{100, 181}, FirstTooSlowCase{200, 361},
                                           FirstTooSlowCase{1, 2}, FirstTooSlowCase{3, 6},
                                           FirstTooSlowCase{1000000, 1805000}, FirstTooSlowCase{-100, INT64_MAX},
                                           FirstTooSlowCase{INT32_MAX, INT64_MAX}));

TEST(DecidedFail, OnlyAComparisonCanStopTheBenchmark) {
    // Arrays rather than literals, because argv holds pointers to writable characters.
    char prog[] = "judge", ref[] = "ref", hundred[] = "100", negative[] = "-100";
    char *none[] = {prog, nullptr};
    char *withRef[] = {prog, ref, nullptr};
    char *withHundred[] = {prog, hundred, ref, nullptr};
    char *withNegative[] = {prog, negative, nullptr};
    EXPECT_EQ(harness::decidedFailMs(1, none), INT64_MAX);
    EXPECT_EQ(harness::decidedFailMs(2, withRef), INT64_MAX);
    // The number in first place decides, and the "ref" after it changes nothing. 181 is the first
    // time that fails against 100.
    EXPECT_EQ(harness::decidedFailMs(3, withHundred), 181);
    EXPECT_EQ(harness::decidedFailMs(2, withNegative), INT64_MAX);
}

struct ParseCase {
    const char *arg;
    int32_t refMs;
    bool usable;
};

class ArgumentTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ArgumentTest, ParsesTheLeadingNumberToItsLow32Bits) {
    const ParseCase &c = GetParam();
    EXPECT_EQ(harness::parseRefMs(c.arg), c.refMs) << '"' << c.arg << '"';
    EXPECT_EQ(harness::isUsableArgument(c.arg), c.usable) << '"' << c.arg << '"';
}

// 4294967303 is 2^32 + 7, so its low half is 7, and 4294967296 leaves 0, which is unusable.
// Numbers beyond 64 bits saturate first: the largest value has a low half of all ones, read as -1,
// and the smallest has a low half of 0.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentTest,
    ::testing::Values(ParseCase{"250", 250, true}, ParseCase{"  250", 250, true}, ParseCase{"+250", 250, true},
                      ParseCase{"250abc", 250, true}, ParseCase{"-100", -100, true}, ParseCase{"4294967303", 7, true},
                      ParseCase{"99999999999999999999", -1, true}, ParseCase{"-99999999999999999999", 0, false},
                      ParseCase{"4294967296", 0, false}, ParseCase{"0", 0, false}, ParseCase{"abc", 0, false},
                      ParseCase{"", 0, false}, ParseCase{"rEF", 0, false}, ParseCase{"ref ", 0, false},
                      ParseCase{"re", 0, false}));

TEST(RecordArgument, OnlyTheExactWordRef) {
    EXPECT_TRUE(harness::isRecordArgument("ref"));
    EXPECT_TRUE(harness::isUsableArgument("ref"));
    // Case, length and surrounding spaces all count, unlike in the numbers, where leading spaces
    // and trailing text are accepted.
    for (const char *arg : {"ref ", "REF", "re", "refs", " ref", ""}) {
        EXPECT_FALSE(harness::isRecordArgument(arg)) << '"' << arg << '"';
    }
}

TEST(CheckArgument, NoArgumentRefAndANumberGoOn) {
    char prog[] = "judge", ref[] = "ref", number[] = "1234", zero[] = "0";
    char *none[] = {prog, nullptr};
    char *withRef[] = {prog, ref, nullptr};
    char *withNumber[] = {prog, number, zero, nullptr};
    // There is nothing to compare: a rejected argument would end the test program. The "0" in the
    // last call is unusable but stands second, where it is not looked at.
    harness::checkArgument(1, none);
    harness::checkArgument(2, withRef);
    harness::checkArgument(3, withNumber);
}

TEST(CheckArgument, UnusableFirstArgumentExitsTwoWithTheUsageLine) {
    char prog[] = "judge", bad[] = "abc", ref[] = "ref";
    char *argv[] = {prog, bad, ref, nullptr};
    // The call runs in a child process, so its exit does not end the tests. StrEq compares the
    // whole of standard error, so an extra line would fail too. The valid "ref" in second place
    // does not rescue the bad first argument.
    EXPECT_EXIT(harness::checkArgument(3, argv), ExitedWithCode(2),
                StrEq("Argumento invalido: use ref o un tiempo de referencia en milisegundos distinto de 0\n"));
}

struct ElapsedCase {
    int64_t startUs;
    int64_t endUs;
    int32_t elapsedMs;
};

class ElapsedTest : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedTest, RoundsToTheNearestMillisecondHalvesUp) {
    const ElapsedCase &c = GetParam();
    EXPECT_EQ(harness::toElapsedMs(c.startUs, c.endUs), c.elapsedMs);
}

// From 7000123 to 13025000 are 6024877 microseconds, which round to 6025 ms. The last rows show
// that the result keeps the low 32 bits instead of stopping at a limit: 2^31 ms becomes INT32_MIN
// and 2^32 + 7 ms becomes 7.
INSTANTIATE_TEST_SUITE_P(Spans, ElapsedTest,
                         ::testing::Values(ElapsedCase{0, 0, 0}, ElapsedCase{0, 499, 0}, ElapsedCase{0, 500, 1},
                                           ElapsedCase{0, 999, 1}, ElapsedCase{0, 1499, 1}, ElapsedCase{0, 1500, 2},
                                           ElapsedCase{1000000, 1000500, 1}, ElapsedCase{7000123, 13025000, 6025},
                                           ElapsedCase{0, 2147483647499, INT32_MAX},
                                           ElapsedCase{0, 2147483648000, INT32_MIN}, ElapsedCase{0, 4294967303000, 7}));

TEST(GetTime, GrowsWithCpuWork) {
    // The wait has to be a busy loop, since sleeping uses no CPU time and the clock would stand
    // still. The volatile sink keeps the work from being optimised away.
    int64_t start = harness::getTime();
    volatile uint64_t sink = 0;
    while (harness::getTime() - start < 2000) sink = sink + 1;
    EXPECT_GE(harness::getTime() - start, 2000);
}

int64_t userMicroseconds() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<int64_t>(usage.ru_utime.tv_sec) * 1000000 + usage.ru_utime.tv_usec;
}

TEST(GetTime, ReadsTheUserTimeAndNotTheSystemTime) {
    // Some of each kind, so that the two clocks surely differ.
    volatile uint64_t sink = 0;
    // getppid enters the kernel, so this loop adds system time, and the busy loop after it adds at
    // least 30 ms of user time.
    for (int i = 0; i < 20000; ++i) sink = sink + static_cast<uint64_t>(getppid());
    int64_t start = userMicroseconds();
    while (userMicroseconds() - start < 30000) sink = sink + 1;
    // User time does not run backwards, so a clock that reads it must land between these two
    // readings; no tolerance is needed.
    int64_t before = userMicroseconds();
    int64_t reading = harness::getTime();
    int64_t after = userMicroseconds();
    EXPECT_GE(reading, before);
    EXPECT_LE(reading, after);
}

}  // namespace
