// The step log's pure parts: its CSV and the slots' numbers.
#include "grading/step_log.h"

#include <gtest/gtest.h>

namespace {

TEST(StepLog, IsCsvWithAHeaderAndNamesAsFieldsOfTheirOwn) {
    std::string csv = grading::stepLogCsv({{"own_compile", "", 0, 812, 0},
                                           {"round", "=HYPERLINK(\"x\"),a.c", 900, 4100, 3},
                                           {"own_run", "b.c", 900, 4000, 14}});
    EXPECT_EQ(csv,
              "step,submission,start_ms,end_ms,slot\n"
              "own_compile,,0,812,0\n"
              "round,\"'=HYPERLINK(\"\"x\"\"),a.c\",900,4100,3\n"
              "own_run,b.c,900,4000,14\n");
}

TEST(StepLog, AChildTakesTheLowestSlotThatNoneHolds) {
    grading::SlotNumbers slots;
    EXPECT_EQ(slots.take(), 0);
    EXPECT_EQ(slots.take(), 1);
    EXPECT_EQ(slots.take(), 2);
    slots.give(1);
    slots.give(0);
    EXPECT_EQ(slots.take(), 0);
    EXPECT_EQ(slots.take(), 1);
    EXPECT_EQ(slots.take(), 3);
}

}  // namespace
