// Where a submission stands: only the moves of the table, each counted.
#include "grading/stages.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using grading::Stage;

TEST(Stages, AMoveOfTheTableIsMadeAndCountedOnItsRow) {
    grading::Stages stages(2);
    stages.moveTo(1, Stage::kCompiling);
    stages.moveTo(1, Stage::kFinished);
    EXPECT_EQ(stages.of(0), Stage::kElsewhere);
    EXPECT_EQ(stages.of(1), Stage::kFinished);
    EXPECT_EQ(stages.taken()[static_cast<size_t>(grading::transitionRow(Stage::kElsewhere, Stage::kCompiling))], 1);
    EXPECT_EQ(stages.taken()[static_cast<size_t>(grading::transitionRow(Stage::kCompiling, Stage::kFinished))], 1);
}

TEST(Stages, AMoveThatTheTableLacksIsRefusedAndTheStageStays) {
    grading::Stages stages(1);
    stages.moveTo(0, Stage::kCompiling);
    try {
        stages.moveTo(0, Stage::kRounds);
        FAIL() << "moved from kCompiling to kRounds";
    } catch (const std::logic_error &error) {
        EXPECT_STREQ(error.what(),
                     "error interno: una entrega iba de kCompiling a kRounds, paso que kTransitions no tiene");
    }
    EXPECT_EQ(stages.of(0), Stage::kCompiling);
    EXPECT_EQ(grading::transitionRow(Stage::kFinished, Stage::kCompiling), -1) << "kFinished is last";
}

}  // namespace
