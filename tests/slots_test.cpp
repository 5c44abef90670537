// The queue of a grading's slots: what its steps still cost them.
#include "grading/slots.h"

#include <gtest/gtest.h>

namespace {

using grading::Step;

// A round costs its judged run and its share of the own run that
// kRoundsPerOwnRun rounds share; a compile, a listing or a probe is followed
// by a first timing.
TEST(Slots, QueuedStepsCostARoundItsShareOfAnOwnRun) {
    grading::Slots slots(4);
    slots.push({Step::kRound, 0, 4000});
    slots.push({Step::kCompile, 1, 100});
    slots.push({Step::kExtraRun, 2, 1500});
    int64_t queued = grading::roundCostMs(4000, 3000) + (100 + 6000) + 1500;
    EXPECT_EQ(slots.queuedMs(6000, 3000), queued);
    slots.started(2000);
    EXPECT_EQ(slots.queuedMs(6000, 3000), queued + 2000) << "with those running";
}

}  // namespace
