// Rounds side by side: which single runs get them, and the verdict that make
// judge and the grader take from them.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "rounds.h"

namespace {

struct BandCase {
    const char *verdict;
    std::optional<int64_t> overheadPct;
    bool rounds;
};

class BandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandTest, OnlyVerdictsThatRestOnTheTimeGetRounds) {
    const BandCase &c = GetParam();
    outside::Outcome outcome;
    outcome.verdict = c.verdict;
    outcome.overheadPct = c.overheadPct;
    EXPECT_EQ(outside::needsRounds(outcome), c.rounds) << c.verdict << " " << c.overheadPct.value_or(-999);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, BandTest,
    ::testing::Values(BandCase{"correcta", -30, false}, BandCase{"correcta", outside::kBandLowPct - 1, false},
                      BandCase{"correcta", outside::kBandLowPct, true}, BandCase{"correcta", 80, true},
                      BandCase{"demasiado_lenta", 81, true}, BandCase{"demasiado_lenta", 400, true},
                      BandCase{"incorrecta", 90, false}, BandCase{"limite_excedido", std::nullopt, false},
                      BandCase{"sospechosa", 50, false}, BandCase{"sin_veredicto", 50, false}));

TEST(Rounds, TheLeastOfEachSideMayComeFromDifferentRounds) {
    outside::Round least = outside::leastOfEach({{5200, 5600}, {4900, 6100}, {5300, 5500}});
    EXPECT_EQ(least.refMs, 4900);
    EXPECT_EQ(least.solutionMs, 5500);
    EXPECT_FALSE(least.stopped);
}

TEST(Rounds, ALeastTimeFromAStoppedRunIsABound) {
    EXPECT_TRUE(outside::leastOfEach({{5000, 19000, true}, {4800, 19500, true}}).stopped);
    EXPECT_FALSE(outside::leastOfEach({{5000, 19000, true}, {4800, 9500}}).stopped);
}

TEST(Rounds, AStoppedRunDecidesAndNoOtherDoes) {
    EXPECT_FALSE(outside::roundsDecided({}));
    EXPECT_FALSE(outside::roundsDecided({{5000, 9500}, {5000, 4000}}));
    EXPECT_TRUE(outside::roundsDecided({{5000, 9500}, {5000, 18100, true}}));
}

struct CombineCase {
    std::vector<outside::Round> rounds;
    int32_t overheadPct;
    bool tooSlow;
};

class CombineTest : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombineTest, ComparesEachSidesLeastTime) {
    const CombineCase &c = GetParam();
    outside::RoundsVerdict verdict = outside::combineRounds(c.rounds);
    EXPECT_EQ(verdict.overheadPct, c.overheadPct);
    EXPECT_EQ(verdict.tooSlow, c.tooSlow);
}

// A spike on either side of one round does not move the verdict.
INSTANTIATE_TEST_SUITE_P(
    Rounds, CombineTest,
    ::testing::Values(CombineCase{{{5000, 9000}}, 80, false}, CombineCase{{{5000, 9030}}, 81, true},
                      CombineCase{{{5000, 9000}, {9000, 9500}, {5200, 12000}}, 80, false},
                      CombineCase{{{5000, 12000}, {5100, 9100}, {9800, 9200}}, 82, true},
                      CombineCase{{{5000, 18000, true}}, 260, true},
                      CombineCase{{{9000, 10000, true}, {9500, 10400, true}}, 11, true}));

TEST(Rounds, AJudgedRunStopsAtTwiceTheReference) {
    EXPECT_EQ(outside::stopArgumentMs(4356), 8712);
    EXPECT_EQ(outside::stopArgumentMs(INT32_MAX), INT32_MAX);
}

}  // namespace
