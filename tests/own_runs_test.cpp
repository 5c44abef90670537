// The figures of a grading's own runs: the given reference, else the
// medians of the runs so far, else the probe's estimate.
#include "grading/own_runs.h"

#include <gtest/gtest.h>

#include "grading/slots.h"

namespace {

TEST(OwnRuns, BeforeAnyRunTheEstimateIsTwiceTheProbesProjection) {
    grading::OwnRuns own(std::nullopt);
    own.probed(1200);
    EXPECT_EQ(own.referenceOrEstimateMs(), 2400);
    EXPECT_EQ(own.runMs(), 5000);
    EXPECT_EQ(own.firstTimingMs(), grading::roundCostMs(5000, 5000)) << "a judged run and its share of an own run";
}

TEST(OwnRuns, RunsGiveTheirMediansTheLowerOfTwo) {
    grading::OwnRuns own(std::nullopt);
    own.probed(1200);
    EXPECT_TRUE(own.ran(5000, 5100));
    EXPECT_FALSE(own.ran(4000, 4100));
    EXPECT_EQ(own.referenceOrEstimateMs(), 4000);
    EXPECT_EQ(own.runMs(), 4100);
    EXPECT_FALSE(own.ran(6000, 6100));
    EXPECT_EQ(own.referenceOrEstimateMs(), 5000);
    EXPECT_EQ(own.runMs(), 5100);
}

TEST(OwnRuns, AGivenReferenceStandsWhateverTheRuns) {
    grading::OwnRuns own(3000);
    EXPECT_EQ(own.runMs(), 3000);
    EXPECT_EQ(own.firstTimingMs(), 3000) << "one run against it";
    own.ran(5000, 5100);
    EXPECT_EQ(own.referenceOrEstimateMs(), 3000);
    EXPECT_EQ(own.runMs(), 5100);
}

}  // namespace
