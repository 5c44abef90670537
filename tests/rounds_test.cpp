// Rounds: which single runs get them, and the verdict that make judge and
// the grader take from them.
#include "verdicts/rounds.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "verdicts/jobs.h"
#include "verdicts/rounds.h"

namespace {

using verdicts::Verdict;

struct BandCase {
    Verdict verdict;
    // Empty when the outcome has no time to compare, as with an exceeded limit.
    std::optional<int64_t> overheadPct;
    bool rounds;
};

class BandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandTest, OnlyVerdictsThatRestOnTheTimeGetRounds) {
    const BandCase &c = GetParam();
    verdicts::Outcome outcome;
    outcome.verdict = c.verdict;
    outcome.overheadPct = c.overheadPct;
    // The -999 only fills the failure message when there is no overhead.
    EXPECT_EQ(verdicts::needsRounds(outcome), c.rounds)
        << verdicts::verdictName(c.verdict) << " " << c.overheadPct.value_or(-999);
}

// A correct solution gets rounds from kBandLowPct up, while one that is too slow gets them even at
// 400 %. The other classes get none, whatever their overhead: more timing would not change them.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, BandTest,
    ::testing::Values(BandCase{Verdict::kCorrecta, -30, false},
                      BandCase{Verdict::kCorrecta, verdicts::kBandLowPct - 1, false},
                      BandCase{Verdict::kCorrecta, verdicts::kBandLowPct, true}, BandCase{Verdict::kCorrecta, 80, true},
                      BandCase{Verdict::kDemasiadoLenta, 81, true}, BandCase{Verdict::kDemasiadoLenta, 400, true},
                      BandCase{Verdict::kIncorrecta, 90, false},
                      BandCase{Verdict::kLimiteExcedido, std::nullopt, false},
                      BandCase{Verdict::kSospechosa, 50, false}, BandCase{Verdict::kSinVeredicto, 50, false}));

TEST(Rounds, TheMiddleRoundKeepsItsOwnTwoTimes) {
    // The overheads are about 7.7 %, 24.5 % and 3.8 %, so the first round is the middle one and is
    // returned whole.
    verdicts::Round middle = verdicts::middleRound({{5200, 5600}, {4900, 6100}, {5300, 5500}});
    EXPECT_EQ(middle.refMs, 5200);
    EXPECT_EQ(middle.solutionMs, 5600);
    EXPECT_FALSE(middle.stopped);
}

TEST(Rounds, OfTwoMiddlesTheLowerOverheadIsTaken) {
    // 90 % and 60 %: with an even count there is no single middle, and the lower one is returned.
    EXPECT_EQ(verdicts::middleRound({{5000, 9500}, {5000, 8000}}).solutionMs, 8000);
}

TEST(Rounds, AMiddleRoundThatStoppedIsABound) {
    // The overheads are 280 % and 306 %, and the lower of them was stopped, so its time is only a
    // lower bound. In the next line the lower is the 98 % round, which ran to its end.
    EXPECT_TRUE(verdicts::middleRound({{5000, 19000, true}, {4800, 19500, true}}).stopped);
    EXPECT_FALSE(verdicts::middleRound({{5000, 19000, true}, {4800, 9500}}).stopped);
}

/*
 * Rounds so far, whether they decide (no more are needed) and whether they
 * all stopped short of deciding (one against a higher bound is).
 */
struct DecideCase {
    std::vector<verdicts::Round> rounds;
    // Both are false when the rounds so far neither settle the matter nor all stopped short.
    bool decided, stoppedShort;
};

class DecideTest : public ::testing::TestWithParam<DecideCase> {};

TEST_P(DecideTest, OnlyStopsAboveTheThresholdInMostRoundsDecide) {
    const DecideCase &c = GetParam();
    EXPECT_EQ(verdicts::roundsDecided(c.rounds), c.decided);
    EXPECT_EQ(verdicts::stoppedShort(c.rounds), c.stoppedShort);
}

// A stop decides only if its time is already over the threshold against its own reference: 18100
// over 5000 is 262 %, but 9100 over 9000 is 1 %. Two such stops are needed, most of the three
// rounds. A finished round at 90 % is not a stop and so doesn't count towards them.
INSTANTIATE_TEST_SUITE_P(
    Rounds, DecideTest,
    ::testing::Values(DecideCase{{}, false, false}, DecideCase{{{5000, 9500}, {5000, 4000}}, false, false},
                      // One round that decides is not yet most of them.
                      DecideCase{{{5000, 18100, true}}, false, false},
                      DecideCase{{{5000, 18100, true}, {5200, 18100, true}}, true, false},
                      DecideCase{{{5000, 9500}, {5000, 18100, true}}, false, false},
                      DecideCase{{{5000, 9500}, {5000, 18100, true}, {4900, 17700, true}}, true, false},
                      // The reference beside it was slower than the stop's bound.
                      DecideCase{{{9000, 9100, true}}, false, true},
                      DecideCase{{{9000, 9100, true}, {9500, 9900, true}}, false, true},
                      DecideCase{{{9000, 9100, true}, {5000, 14000, true}}, false, false},
                      DecideCase{{{9000, 9100, true}, {5000, 7000}}, false, false}));

struct CombineCase {
    std::vector<verdicts::Round> rounds;
    // The middle round's overhead rounded to a whole percent: 9030 over 5000 is 80.6 % and gives
    // 81.
    int32_t overheadPct;
    bool tooSlow;
};

class CombineTest : public ::testing::TestWithParam<CombineCase> {};

// With 12000/5000, 9300/5100 and 9200/9800 the overheads are 140, 82 and -6 %, so the middle gives
// 82 and too slow. A stopped round under the threshold is left out once another round says more:
// 9100/9000 beside 14000/5000 gives 180, not 1. When each round stopped short, the result is too
// slow even at 9 %.
TEST_P(CombineTest, ComparesTheMiddleRoundsTwoTimes) {
    const CombineCase &c = GetParam();
    verdicts::RoundsVerdict verdict = verdicts::combineRounds(c.rounds);
    EXPECT_EQ(verdict.overheadPct, c.overheadPct);
    EXPECT_EQ(verdict.tooSlow, c.tooSlow);
}

// A spike on either side of one round does not move the verdict, nor does a
// round whose two runs were both slowed.
INSTANTIATE_TEST_SUITE_P(Rounds, CombineTest,
                         ::testing::Values(CombineCase{{{5000, 9000}}, 80, false},
                                           CombineCase{{{5000, 9030}}, 81, true},
                                           CombineCase{{{5000, 9000}, {9000, 9500}, {5200, 12000}}, 80, false},
                                           CombineCase{{{5000, 12000}, {5100, 9200}, {9800, 9200}}, 80, false},
                                           CombineCase{{{5000, 12000}, {5100, 9300}, {9800, 9200}}, 82, true},
                                           CombineCase{{{7000, 12500}, {5000, 8900}, {5000, 11000}}, 79, false},
                                           CombineCase{{{5000, 18000, true}}, 260, true},
                                           // Every bound tried was passed: far too slow.
                                           CombineCase{{{9000, 10000, true}, {9500, 10400, true}}, 9, true},
                                           // A bound that a measured round passed tells nothing.
                                           CombineCase{{{9000, 9100, true}, {5000, 7000}}, 40, false},
                                           CombineCase{{{9000, 9100, true}, {5000, 14000, true}}, 180, true}));

TEST(Rounds, AJudgedRunStopsAtTwiceTheReference) {
    EXPECT_EQ(verdicts::stopArgumentMs(4356), 8712);
    // Doubling would overflow 32 bits, so the result is held at the maximum.
    EXPECT_EQ(verdicts::stopArgumentMs(INT32_MAX), INT32_MAX);
}

TEST(Rounds, AStopShortOfDecidingIsFollowedByAHigherBound) {
    // The new bound is twice the slowest reference known, counting both the one passed in and
    // those of the rounds: 5200 wins over 4000 here, and 6000 over 5200 in the next line.
    EXPECT_EQ(verdicts::nextStopArgumentMs(4000, {{5200, 9100, true}, {4800, 8000, true}}), 10400);
    EXPECT_EQ(verdicts::nextStopArgumentMs(6000, {{5200, 9100, true}}), 12000);
}

TEST(Rounds, TheChecksAllowanceIsTwiceTheProbesTimeOutsideItsBenchmark) {
    // The probe spent 230 - 181 = 49 ms outside its benchmark; twice that is 98, and 100 more
    // makes 198. In the next line the difference is negative and counts as zero, which leaves the
    // 100.
    EXPECT_EQ(verdicts::checksAllowanceMs(230, 181), 198);
    EXPECT_EQ(verdicts::checksAllowanceMs(150, 181), 100);
}

/*
 * A running judged run's CPU time so far, the allowance for its checks, the
 * reference run beside it, and whether cutting it there decides.
 */
struct CutCase {
    int64_t cpuMs, checksMs;
    // Zero means there is no reference to compare with, and then no cut decides.
    int32_t refMs;
    bool decides;
};

class CutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTest, OnlyABoundAboveTheThresholdOverTheReferenceBesideDecides) {
    const CutCase &c = GetParam();
    EXPECT_EQ(verdicts::cutDecides(c.cpuMs, c.checksMs, c.refMs), c.decides);
}

// The checks' allowance is taken off before comparing: 9200 - 200 = 9000 is exactly 80 % over 5000
// and doesn't decide, 9230 - 200 = 9030 does, and 9230 - 300 = 8930 doesn't. CPU time below the
// allowance decides nothing. The last case has an overhead in percent that doesn't fit 32 bits.
INSTANTIATE_TEST_SUITE_P(Rounds, CutTest,
                         ::testing::Values(CutCase{9200, 200, 5000, false}, CutCase{9230, 200, 5000, true},
                                           CutCase{9230, 300, 5000, false}, CutCase{20000, 200, 5000, true},
                                           CutCase{20000, 200, 0, false}, CutCase{100, 200, 5000, false},
                                           CutCase{int64_t{1} << 40, 0, 5000, true}));

TEST(Rounds, ALaterRoundsLimitsLieBeyondItsHigherStop) {
    std::vector<run::Job> jobs = verdicts::roundJobs("/j/sol", "/j/ref", 4000, 30000, 0, run::Isolation::kNone);
    // An assertion that ends the test, since the lines below index both jobs.
    ASSERT_EQ(jobs.size(), 2u);
    // The first job's limits follow the stop of 30000, not the reference of 4000: a stop is twice
    // a reference, so 30000 stands for one of 15000. The second job keeps the limits of the plain
    // reference.
    EXPECT_EQ(jobs[0].limits.cpuSeconds, verdicts::judgeLimits(15000, 0).cpuSeconds);
    EXPECT_EQ(jobs[1].limits.cpuSeconds, verdicts::judgeLimits(4000, 0).cpuSeconds);
    // The CPU limit must lie past 1.8 times the stop, 54000 ms, or it could end the run before the
    // stop does.
    EXPECT_GT(jobs[0].limits.cpuSeconds * 1000, 30000 * 9 / 5);
}

/*
 * A probe's output and the whole benchmark time it projects: its time so
 * far times the nodes of every size over those of the sizes done.
 */
struct ProjectionCase {
    const char *out;
    int64_t projectedMs;
};

class ProjectionTest : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(ProjectionTest, ScalesTheTimeSoFarByTheWorkLeft) {
    EXPECT_EQ(verdicts::projectedMs(GetParam().out), GetParam().projectedMs);
}

// Stopped after 1000 nodes, 181 ms grows about a hundredfold, because the ratio is taken over the
// nodes of all sizes; 9999 over 1000 alone would give about 1810. After 9999 nodes no work is left
// and the time stands. Output without the stop line gives its time as it is, and output without a
// time gives 0.
INSTANTIATE_TEST_SUITE_P(
    Probes, ProjectionTest,
    ::testing::Values(
        ProjectionCase{"Benchmark detenido tras los arboles de 1000 nodos: ...\nTiempo = 181 milisegundos\n", 18083},
        ProjectionCase{"Benchmark detenido tras los arboles de 9999 nodos: ...\nTiempo = 181 milisegundos\n", 181},
        ProjectionCase{"Tiempo = 5400 milisegundos\n", 5400}, ProjectionCase{"Caso abb del enunciado\n", 0}));

struct FarCase {
    int64_t projectedMs, ownProjectedMs;
    bool far;
};

class FarTest : public ::testing::TestWithParam<FarCase> {};

TEST_P(FarTest, IsKFarRatioTimesTheProjectsOwn) {
    EXPECT_EQ(verdicts::isFar(GetParam().projectedMs, GetParam().ownProjectedMs), GetParam().far);
}

// The limit is inclusive: 18000 is three times 6000 and is far, 17999 is not. With no time of the
// project's own, nothing counts as far.
INSTANTIATE_TEST_SUITE_P(Probes, FarTest,
                         ::testing::Values(FarCase{18000, 6000, true}, FarCase{17999, 6000, false},
                                           FarCase{90000, 6000, true}, FarCase{6000, 6000, false},
                                           FarCase{18000, 0, false}));

/*
 * One case of the round driver: the first batch, the rounds that each batch
 * gives back in turn, and the batches the plan asks for after each.
 */
struct PlanCase {
    const char *name;
    int first;
    std::vector<std::vector<verdicts::Round>> given;  // what each batch gave, in order
    // Must be as long as given, because the test reads counts[i] for each batch. A 0 means that
    // the plan is finished.
    std::vector<int> counts;                          // the count of each batch asked for after it
    // The most rounds that one batch may ask for.
    int most = verdicts::kRounds;
    verdicts::PlanStart start = verdicts::PlanStart::kPlain;
};

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, AsksForTheBatchesThatTheRoundsSoFarNeed) {
    const PlanCase &c = GetParam();
    // One plan serves the whole case, since it carries state from one call of next to the
    // following one. The 2000 is its first stop, twice the reference of 1000 passed to next.
    verdicts::RoundPlan plan(c.first, 2000, c.start);
    EXPECT_EQ(plan.next({}, 1000, c.most).count, c.first);
    std::vector<verdicts::Round> rounds;
    for (size_t i = 0; i < c.given.size(); ++i) {
        // next is given all the rounds so far, not just the latest batch.
        rounds.insert(rounds.end(), c.given[i].begin(), c.given[i].end());
        EXPECT_EQ(plan.next(rounds, 1000, c.most).count, c.counts[i]) << "after batch " << i + 1;
    }
}

// A round that passes within the band, one that passes below it, a stop
// that decides (far beyond 1.8 times 1000) and one that stops short of it.
const verdicts::Round kPasses = {1000, 1500, false};
// 5 % over its reference, which is enough to end a confirming plan but not a plain one.
const verdicts::Round kQuiet = {1000, 1050, false};
const verdicts::Round kDecides = {1000, 3000, true};
// 50 % when it was stopped, under the threshold, so the real overhead stays unknown.
const verdicts::Round kShort = {1000, 1500, true};

// Three rounds are the aim, and a round run again against a higher bound doesn't add to them:
// after a short stop and one that decides, two are still asked for. After five short stops the
// plan gives up raising the bound and asks for the remaining two. A confirming round either passes
// below the band and ends the plan, or leads to three new rounds.
INSTANTIATE_TEST_SUITE_P(
    Rounds, PlanTest,
    ::testing::Values(
        PlanCase{"three_at_once_then_done", 3, {{kPasses, kPasses, kPasses}}, {0}},
        PlanCase{"one_that_decides_asks_for_the_rest", 1, {{kDecides}, {kDecides, kPasses}}, {2, 0}},
        PlanCase{"two_that_decide_end_them", 3, {{kDecides, kDecides}}, {0}},
        PlanCase{"two_at_once_that_decide_end_them", 2, {{kDecides, kDecides}}, {0}},
        PlanCase{"two_at_once_of_which_one_decides_ask_for_the_third", 2, {{kDecides, kPasses}}, {1}},
        PlanCase{"one_then_the_rest_of_three", 1, {{kPasses}, {kPasses, kPasses}}, {2, 0}},
        PlanCase{"a_short_stop_is_run_again_higher", 1, {{kShort}, {kDecides}, {kDecides, kDecides}}, {1, 2, 0}},
        PlanCase{"short_stops_give_way_to_the_rest_at_the_most_rounds",
                 1,
                 {{kShort}, {kShort}, {kShort}, {kShort}, {kShort}},
                 {1, 1, 1, 1, 2}},
        PlanCase{"the_rest_comes_in_batches_of_the_most", 1, {{kPasses}, {kPasses}, {kPasses}}, {1, 1, 0}, 1},
        PlanCase{"confirming_round_below_the_band_ends_them",
                 1,
                 {{kQuiet}},
                 {0},
                 verdicts::kRounds,
                 verdicts::PlanStart::kConfirming},
        PlanCase{"confirming_round_within_the_band_asks_for_three_afresh",
                 1,
                 {{kPasses}, {kPasses, kPasses, kPasses}},
                 {verdicts::kRounds, 0},
                 verdicts::kRounds,
                 verdicts::PlanStart::kConfirming},
        PlanCase{"confirming_round_that_would_decide_asks_for_three_afresh",
                 1,
                 {{kDecides}, {kPasses, kPasses, kPasses}},
                 {verdicts::kRounds, 0},
                 verdicts::kRounds,
                 verdicts::PlanStart::kConfirming},
        PlanCase{"quiet_round_of_a_plan_not_confirming_asks_for_the_rest", 1, {{kQuiet}, {kQuiet, kQuiet}}, {2, 0}}),
    [](const ::testing::TestParamInfo<PlanCase> &info) { return std::string(info.param.name); });

struct BelowBandCase {
    const char *name;
    std::vector<verdicts::Round> rounds;
    bool below;
};

// GoogleTest finds this by the argument's type, so it has to stay in the type's namespace. Without
// it, a failure would print the struct's raw bytes.
void PrintTo(const BelowBandCase &c, std::ostream *os) { *os << c.name; }

class BelowBandTest : public ::testing::TestWithParam<BelowBandCase> {};

TEST_P(BelowBandTest, OnlyUnstoppedRoundsWhoseMiddleRoundIsBelowTheBandPass) {
    EXPECT_EQ(verdicts::passBelowBand(GetParam().rounds), GetParam().below);
}

// The overhead is rounded before it is compared: 1394 over 1000 gives 39, below the band, while
// 1395 gives 40, which is in it. Of 60 % and 36 % the lower one is the middle and passes. One
// stopped round is enough to fail, even beside a quiet one, and so is having no rounds.
INSTANTIATE_TEST_SUITE_P(
    Rounds, BelowBandTest,
    ::testing::Values(BelowBandCase{"no_round", {}, false}, BelowBandCase{"one_quiet_round", {kQuiet}, true},
                      BelowBandCase{"one_round_within_the_band", {kPasses}, false},
                      BelowBandCase{"just_below_the_band", {{1000, 1394, false}}, true},
                      BelowBandCase{"rounding_up_to_the_band", {{1000, 1395, false}}, false},
                      BelowBandCase{"the_lower_of_two_middles", {{1000, 1600, false}, {1250, 1700, false}}, true},
                      BelowBandCase{"a_stopped_round_beside_a_quiet_one", {kQuiet, kShort}, false}),
    [](const ::testing::TestParamInfo<BelowBandCase> &info) { return std::string(info.param.name); });

TEST(RoundPlan, AConfirmingRoundNeverDecidesAndIsSetAsideWhenItDoesNotPass) {
    verdicts::RoundPlan plan(1, 2000, verdicts::PlanStart::kConfirming);
    EXPECT_FALSE(plan.next({}, 1000).fresh);
    // Must come before the next call of next, which ends the confirming phase; after that, two
    // rounds like this one do decide.
    EXPECT_FALSE(plan.decided({kDecides})) << "a confirming round can only pass";
    verdicts::RoundBatch afresh = plan.next({kDecides}, 1000);
    EXPECT_TRUE(afresh.fresh);
    EXPECT_EQ(afresh.count, verdicts::kRounds);
    EXPECT_EQ(afresh.stopMs, verdicts::stopArgumentMs(1000));
    EXPECT_TRUE(plan.decided({kDecides, kDecides})) << "the rounds afresh decide as any";
}

TEST(RoundPlan, TheRestAfterARoundAgainstAHigherBoundKeepsThatBound) {
    // Two rounds at once stop short beside references of 3 s and 4 s.
    verdicts::RoundPlan plan(2, 2000);
    EXPECT_EQ(plan.next({}, 1000).count, 2);
    // Stopped at 20 % over and 10 % under their references, so neither decides. The slower
    // reference, 4000, sets the next stop of 8000.
    std::vector<verdicts::Round> rounds = {{3000, 3600, true}, {4000, 3600, true}};
    verdicts::RoundBatch again = plan.next(rounds, 1000);
    EXPECT_TRUE(again.again);
    EXPECT_EQ(again.stopMs, 8000);
    // This one decides, at 80.6 % over 3600, but one round is not most of three, so a last one is
    // asked for. Twice its own reference would be 7200, yet the stop stays at 8000.
    rounds.push_back({3600, 6500, true});
    verdicts::RoundBatch rest = plan.next(rounds, 1000);
    EXPECT_EQ(rest.count, 1);
    EXPECT_EQ(rest.stopMs, 8000) << "not the 2000 that the first two stopped short of";
}

TEST(RoundPlan, OnlyARoundAgainstAHigherBoundIsMarkedAsRunAgain) {
    verdicts::RoundPlan plan(1, 2000);
    EXPECT_FALSE(plan.next({}, 1000).again);
    verdicts::RoundBatch again = plan.next({kShort}, 1000);
    EXPECT_TRUE(again.again);
    // Twice the reference of 1000 is the same 2000 the plan began with, so the again mark, not a
    // change in the stop, tells that this is a repeat.
    EXPECT_EQ(again.stopMs, 2000);
    verdicts::RoundBatch rest = plan.next({kShort, kPasses}, 1000);
    EXPECT_FALSE(rest.again);
    EXPECT_EQ(rest.count, 2);
}

}  // namespace
