// Reading what a child or a command line gives: a text's first line, a
// whole number in its range, and --limite-tiempo's seconds in every tool.
#include "run/parse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "verdicts/jobs.h"

namespace {

TEST(Parse, TheFirstLineIsTheTextUpToItsFirstLineFeed) {
    EXPECT_EQ(run::firstLine("uno\ndos\n"), "uno");
    EXPECT_EQ(run::firstLine("sin salto"), "sin salto");
    EXPECT_EQ(run::firstLine("\ndos"), "");
    EXPECT_EQ(run::firstLine(""), "");
}

struct NumberCase {
    const char *text;
    std::optional<int64_t> value;  // between 1 and 1024
};

class WholeNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumberTest, TakesDecimalDigitsInRangeOnly) {
    EXPECT_EQ(run::wholeNumber(GetParam().text, 1, 1024), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Parse, WholeNumberTest,
                         ::testing::Values(NumberCase{"1", 1}, NumberCase{"1024", 1024}, NumberCase{"007", 7},
                                           NumberCase{"0", std::nullopt}, NumberCase{"1025", std::nullopt},
                                           NumberCase{"abc", std::nullopt}, NumberCase{"", std::nullopt},
                                           NumberCase{"-3", std::nullopt}, NumberCase{"+3", std::nullopt},
                                           NumberCase{" 3", std::nullopt}, NumberCase{"3 ", std::nullopt},
                                           NumberCase{"1.5", std::nullopt}, NumberCase{"0x10", std::nullopt},
                                           NumberCase{"99999999999999999999999", std::nullopt}));

TEST(Parse, TimeLimitsAreTheSameWholeSecondsInEveryTool) {
    EXPECT_EQ(verdicts::wallSecondsOf("1"), 1);
    EXPECT_EQ(verdicts::wallSecondsOf("86400"), verdicts::kMostWallSeconds);
    for (const char *refused : {"0", "86401", "5x", "", " 5", "999999999"}) {
        EXPECT_EQ(verdicts::wallSecondsOf(refused), std::nullopt) << refused;
    }
}

}  // namespace
