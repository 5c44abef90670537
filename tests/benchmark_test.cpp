// The draw of the benchmark's checked calls: how many, and how evenly.
#include "harness/benchmark.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace {

/*
 * One kind of draw: label names it, and next gives its values one by one.
 */
struct DrawCase {
    const char *label;
    uint64_t (*next)(std::mt19937_64 &random);
};

class CheckedCallsTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(CheckedCallsTest, PicksExactlyTheCountOfDistinctCalls) {
    std::mt19937_64 random(7);
    std::vector<uint64_t> draws(harness::kCheckedCalls);
    for (uint64_t &draw : draws) draw = GetParam().next(random);
    std::vector<unsigned char> checked = harness::checkedCalls(draws);
    ASSERT_EQ(checked.size(), static_cast<size_t>(harness::kBenchmarkCalls));
    EXPECT_EQ(std::accumulate(checked.begin(), checked.end(), 0), harness::kCheckedCalls);
}

// Random draws, and draws that all collide, at either end of their range.
INSTANTIATE_TEST_SUITE_P(Draws, CheckedCallsTest,
                         ::testing::Values(DrawCase{"random", [](std::mt19937_64 &random) { return random(); }},
                                           DrawCase{"all_zero", [](std::mt19937_64 &) { return uint64_t{0}; }},
                                           DrawCase{"all_largest", [](std::mt19937_64 &) { return UINT64_MAX; }}),
                         [](const ::testing::TestParamInfo<DrawCase> &info) { return std::string(info.param.label); });

// Over 200 random draws, each tenth of the calls holds a tenth of the
// checks: 40960 each, with a standard deviation of about 190.
TEST(CheckedCalls, RandomDrawsCoverEveryTenthOfTheCallsAlike) {
    std::mt19937_64 random(42);
    std::vector<int> perTenth(10, 0);
    for (int run = 0; run < 200; ++run) {
        std::vector<uint64_t> draws(harness::kCheckedCalls);
        for (uint64_t &draw : draws) draw = random();
        std::vector<unsigned char> checked = harness::checkedCalls(draws);
        for (size_t call = 0; call < checked.size(); ++call) perTenth[call * 10 / checked.size()] += checked[call];
    }
    for (int count : perTenth) EXPECT_NEAR(count, 40960, 1000);
}

}  // namespace
