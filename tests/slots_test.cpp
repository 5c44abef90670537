// The queue of a grading's slots: which steps start, and what they still
// cost the slots.
#include "grading/slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using grading::Step;
using grading::Task;

// Takes from slots what fits in its free slots, as the pipeline does,
// counting each child started (a round's own run too), and returns the
// steps taken, in order.
std::vector<Step> takeAll(grading::Slots &slots, int jobs, int64_t ownRunMs = 4000) {
    std::vector<Step> steps;
    while (std::optional<grading::Taken> taken = slots.next(jobs - slots.running(), ownRunMs)) {
        for (const Task &task : taken->tasks) {
            steps.push_back(task.step);
            slots.started(task);
        }
        if (taken->tasks[0].step == Step::kRound) slots.started(taken->tasks[0]);
    }
    return steps;
}

// Returns how many of steps are step.
long countOf(const std::vector<Step> &steps, Step step) { return std::count(steps.begin(), steps.end(), step); }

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
    slots.started({Step::kExtraRun, 3, 2000});
    EXPECT_EQ(slots.queuedMs(6000, 3000), queued + 2000) << "with those running";
}

// The first checks keep a third of the slots, at least one, from -j 2 on.
TEST(Slots, TheFirstChecksKeepAThirdOfTheSlots) {
    const std::vector<std::pair<int, int>> shares = {{1, 0}, {2, 1}, {3, 1}, {6, 2}, {8, 2}, {15, 5}};
    for (auto [jobs, share] : shares) EXPECT_EQ(grading::firstChecksShare(jobs), share) << "-j " << jobs;
}

// While first checks are queued, the steps past them leave them their
// share of the slots, and take the rest.
TEST(Slots, DeeperStepsLeaveTheQueuedFirstChecksTheirShare) {
    grading::Slots slots(6);
    for (size_t i = 0; i < 6; ++i) slots.push({Step::kMemoryRun, i, 3000});
    for (size_t i = 6; i < 12; ++i) slots.push({Step::kCompile, i, 0});
    std::vector<Step> steps = takeAll(slots, 6);
    EXPECT_EQ(countOf(steps, Step::kMemoryRun), 4);
    EXPECT_EQ(countOf(steps, Step::kCompile), 2);
    EXPECT_EQ(steps.front(), Step::kMemoryRun) << "the nearer its verdict first";
}

// Without first checks queued, or without deeper steps, either takes every
// slot.
TEST(Slots, EitherKindTakesEverySlotWhileTheOtherHasNoneQueued) {
    grading::Slots deeper(6);
    for (size_t i = 0; i < 8; ++i) deeper.push({Step::kExtraRun, i, 2000});
    EXPECT_EQ(takeAll(deeper, 6).size(), 6u);
    grading::Slots first(6);
    for (size_t i = 0; i < 8; ++i) first.push({Step::kProbe, i, 0});
    EXPECT_EQ(takeAll(first, 6).size(), 6u);
}

// A round waits for its group's slots; meanwhile a first check takes a
// slot, within its share, or while deeper children free theirs.
TEST(Slots, ARoundWaitingForItsGroupLetsFirstChecksFillItsSlots) {
    grading::Slots slots(6);
    for (size_t i = 0; i < 3; ++i) slots.push({Step::kRound, i, 9000, 5000});
    for (size_t i = 3; i < 9; ++i) slots.push({Step::kCompile, i, 0});
    for (int k = 0; k < 3; ++k) slots.started({Step::kMemoryRun, 9, 3000});
    std::vector<Step> steps = takeAll(slots, 6);
    EXPECT_EQ(steps, std::vector<Step>(3, Step::kCompile)) << "three deeper children still run";
    for (int k = 0; k < 3; ++k) {
        slots.ended({Step::kMemoryRun, 9, 3000});
        slots.ended({Step::kCompile, 3, 0});
    }
    steps = takeAll(slots, 6);
    EXPECT_EQ(countOf(steps, Step::kRound), 3) << "the group of three rounds and their own run";
    EXPECT_EQ(countOf(steps, Step::kCompile), 2);
}

// While first checks are queued, a group of rounds leaves them their
// share too; then it takes up to every slot.
TEST(Slots, AGroupOfRoundsLeavesTheQueuedFirstChecksTheirShare) {
    for (bool firstQueued : {true, false}) {
        grading::Slots slots(6);
        for (size_t i = 0; i < 5; ++i) slots.push({Step::kRound, i, 9000, 5000});
        if (firstQueued) {
            for (size_t i = 5; i < 9; ++i) slots.push({Step::kCompile, i, 0});
        }
        std::vector<Step> steps = takeAll(slots, 6);
        EXPECT_EQ(countOf(steps, Step::kRound), firstQueued ? 3 : 5);
        EXPECT_EQ(countOf(steps, Step::kCompile), firstQueued ? 2 : 0);
    }
}

// A round wider than the slots that the first checks leave (at -j 2, its
// two runs) starts once no deeper child runs.
TEST(Slots, ARoundWiderThanTheDeeperShareStartsAlone) {
    grading::Slots slots(2);
    slots.push({Step::kRound, 0, 9000, 5000});
    slots.push({Step::kCompile, 1, 0});
    std::vector<Step> steps = takeAll(slots, 2);
    EXPECT_EQ(steps, std::vector<Step>{Step::kRound});
    EXPECT_EQ(slots.running(), 2);
}

}  // namespace
