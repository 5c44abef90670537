// Late work: the platforms' times read, and spans said: pure functions.
#include "reports/late.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct TimeCase {
    const char *text;
    std::optional<int64_t> seconds;  // past 2026-12-18 00:00 (as UTC), or none
};

class WallClockTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(WallClockTest, ReadsMoodlesTimesInBothLanguagesAndTheDeadlinesForm) {
    const TimeCase &c = GetParam();
    std::optional<int64_t> midnight = reports::wallClockSeconds("2026-12-18 00:00");
    ASSERT_TRUE(midnight);
    std::optional<int64_t> read = reports::wallClockSeconds(c.text);
    EXPECT_EQ(read ? std::optional<int64_t>(*read - *midnight) : std::nullopt, c.seconds) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Times, WallClockTest,
                         ::testing::Values(TimeCase{"Friday, 18 December 2026, 10:02 AM", 10 * 3600 + 120},
                                           TimeCase{"Friday, 18 December 2026, 12:05 AM", 300},
                                           TimeCase{"Friday, 18 December 2026, 12:05 PM", 12 * 3600 + 300},
                                           TimeCase{"Saturday, 19 December 2026, 9:15 PM", 45 * 3600 + 900},
                                           TimeCase{"viernes, 18 de diciembre de 2026, 10:02", 10 * 3600 + 120},
                                           TimeCase{"2026-12-18T23:59:30", 86370}, TimeCase{"2026-12-17 23:00", -3600},
                                           TimeCase{"-", std::nullopt}, TimeCase{"", std::nullopt},
                                           TimeCase{"Friday, 18 December 2026", std::nullopt},
                                           TimeCase{"Friday, 18 December 2026, 13:02 PM", std::nullopt},
                                           TimeCase{"2026-13-01 10:00", std::nullopt}));

TEST(Late, SpansAreSaidAsPeopleSayThemAndEachDayBegunCounts) {
    EXPECT_EQ(reports::spanText(30), "1 min");
    EXPECT_EQ(reports::spanText(45 * 60), "45 min");
    EXPECT_EQ(reports::spanText(5 * 3600 + 12 * 60), "5 h y 12 min");
    EXPECT_EQ(reports::spanText(86400), "1 día");
    EXPECT_EQ(reports::spanText(2 * 86400 + 3 * 3600 + 10), "2 días y 3 h");
    EXPECT_EQ(reports::lateDays(1), 1);
    EXPECT_EQ(reports::lateDays(86400), 1);
    EXPECT_EQ(reports::lateDays(86401), 2);
}

TEST(Late, ASubmissionTimeIsJudgedOnlyAgainstADeadline) {
    reports::GradeRecord record;
    record.submittedAt = "Friday, 18 December 2026, 10:02 AM";
    reports::judgeLateness({}, record);
    EXPECT_FALSE(record.late);
    reports::LatePolicy late{reports::wallClockSeconds("2026-12-18 10:00"), 1, true};
    reports::judgeLateness(late, record);
    EXPECT_TRUE(record.late);
    EXPECT_EQ(record.lateSeconds, 120);
    record.submittedAt = "Friday, 18 December 2026, 9:02 AM";
    reports::judgeLateness(late, record);
    EXPECT_FALSE(record.late);
    EXPECT_FALSE(record.lateSeconds);
}

}  // namespace
