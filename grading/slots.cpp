#include "grading/slots.h"

#include <algorithm>

namespace grading {
namespace {

// Returns whether step is one of Step's values: the compiler names a step
// that this switch lacks.
constexpr bool isStep(Step step) {
    switch (step) {
        case Step::kOwnCompile:
        case Step::kOwnProbe:
        case Step::kCompile:
        case Step::kSymbols:
        case Step::kProbe:
        case Step::kExtraBuild:
        case Step::kMemoryBuild:
        case Step::kFirstRun:
        case Step::kRound:
        case Step::kExtraRun:
        case Step::kMemoryRun:
            return true;
    }
    return false;
}

// Returns how many rows of kOrder name step.
constexpr int placesOf(Step step) {
    int places = 0;
    for (StepRank row : kOrder) places += row.step == step;
    return places;
}

// Returns whether every step has exactly one row in kOrder, whose ranks
// never fall and never meet kSettledRank.
constexpr bool ordersEveryStepOnce() {
    for (int value = 0; value < 64; ++value) {
        if (isStep(static_cast<Step>(value)) && placesOf(static_cast<Step>(value)) != 1) return false;
    }
    for (size_t row = 0; row < kOrder.size(); ++row) {
        if (kOrder[row].rank == kSettledRank || (row > 0 && kOrder[row].rank < kOrder[row - 1].rank)) return false;
    }
    return true;
}
static_assert(ordersEveryStepOnce(), "each step has one rank in kOrder, in order, apart from the settled ones'");

// Returns task's rank in the order.
int rankOf(const Task &task) {
    if (task.settled) return kSettledRank;
    return std::find_if(kOrder.begin(), kOrder.end(), [&](StepRank row) { return row.step == task.step; })->rank;
}

// Returns whether the steps of rank go the longest expected first.
bool longestFirst(int rank) { return rank == kSettledRank || rank == rankOf({Step::kRound, std::nullopt, 0}); }

}  // namespace

const char *stepName(Step step) {
    switch (step) {
        case Step::kOwnCompile:
            return "own_compile";
        case Step::kOwnProbe:
            return "own_probe";
        case Step::kCompile:
            return "compile";
        case Step::kSymbols:
            return "symbols";
        case Step::kProbe:
            return "probe";
        case Step::kExtraBuild:
            return "extra_build";
        case Step::kMemoryBuild:
            return "memory_build";
        case Step::kFirstRun:
            return "first_run";
        case Step::kRound:
            return "round";
        case Step::kExtraRun:
            return "extra_run";
        case Step::kMemoryRun:
            return "memory_run";
    }
    return "";
}

bool startsBefore(const Task &a, const Task &b) {
    int aRank = rankOf(a), bRank = rankOf(b);
    if (aRank != bRank) return aRank < bRank;
    if (!longestFirst(aRank) && a.submission != b.submission) return a.submission < b.submission;
    if (a.expectedMs != b.expectedMs) return a.expectedMs > b.expectedMs;
    return a.submission < b.submission;
}

bool isCheckStep(Step step) {
    return step == Step::kExtraBuild || step == Step::kExtraRun || step == Step::kMemoryBuild ||
           step == Step::kMemoryRun;
}

bool isFirstCheck(Step step) { return std::find(kFirstChecks.begin(), kFirstChecks.end(), step) != kFirstChecks.end(); }

std::optional<Taken> Slots::next(int free, int64_t ownRunMs) {
    if (free <= 0 || queue_.empty()) return std::nullopt;
    auto best = std::min_element(queue_.begin(), queue_.end(), startsBefore);
    if (best->step == Step::kRound && holdsRounds(*best, ownRunMs)) {
        best = std::min_element(queue_.begin(), queue_.end(), [](const Task &a, const Task &b) {
            bool aRound = a.step == Step::kRound, bRound = b.step == Step::kRound;
            return aRound != bRound ? bRound : startsBefore(a, b);
        });
    }
    // A round waits for the slots of its group: two, so that its runs see
    // the same cores and load, and one more for each queued round of
    // another submission that may share its own run (at -j 1 it takes the
    // one slot and runs both). Meanwhile a first check takes a free slot
    // within their share, or while deeper children, which take seconds,
    // hold those it waits for.
    bool round = best->step == Step::kRound;
    int most = mostForAGroup();
    int width = round ? std::min(groupWidth(), most) : 1;
    bool deeper = best->submission && !isFirstCheck(best->step);
    bool waits = round && free < width;
    bool drains = waits && (runningFirst_ < firstChecksShare(jobs_) || running_ > runningFirst_);
    if ((deeper && leavesToFirstChecks(width)) || drains) {
        if (auto first = firstCheck(); first != queue_.end()) {
            best = first;
            round = waits = false;
        }
    }
    if (waits) return std::nullopt;
    Taken taken{{*best}};
    queue_.erase(best);
    if (round && !awaitsItsRound(taken.tasks[0])) {
        taken.skipped = true;
        return taken;
    }
    if (round) groupRounds(taken.tasks, std::min(free, most));
    return taken;
}

int Slots::mostForAGroup() const {
    bool firstQueued =
        std::any_of(queue_.begin(), queue_.end(), [](const Task &task) { return isFirstCheck(task.step); });
    return firstQueued ? std::min(jobs_, std::max(2, jobs_ - firstChecksShare(jobs_))) : jobs_;
}

void Slots::started(const Task &task) {
    ++running_;
    runningFirst_ += isFirstCheck(task.step);
    runningMs_ += task.expectedMs;
}

void Slots::ended(const Task &task) {
    --running_;
    runningFirst_ -= isFirstCheck(task.step);
    runningMs_ -= task.expectedMs;
}

bool Slots::leavesToFirstChecks(int width) const {
    int deeper = running_ - runningFirst_;
    return deeper > 0 && deeper + width > jobs_ - firstChecksShare(jobs_) &&
           std::any_of(queue_.begin(), queue_.end(), [](const Task &task) { return isFirstCheck(task.step); });
}

std::vector<Task>::iterator Slots::firstCheck() {
    auto first = queue_.end();
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (isFirstCheck(it->step) && (first == queue_.end() || startsBefore(*it, *first))) first = it;
    }
    return first;
}

void Slots::roundsDecided(size_t submission) {
    if (decided_.size() <= submission) decided_.resize(submission + 1);
    decided_[submission] = true;
}

void Slots::settle(size_t submission) {
    for (Task &task : queue_) task.settled = task.settled || (task.submission == submission && isCheckStep(task.step));
}

void Slots::dropChecks(size_t submission) {
    queue_.erase(
        std::remove_if(queue_.begin(), queue_.end(),
                       [&](const Task &task) { return task.submission == submission && isCheckStep(task.step); }),
        queue_.end());
}

int64_t Slots::queuedMs(int64_t firstTimingMs, int64_t ownRunMs) const {
    int64_t ms = 0;
    for (const Task &task : queue_) {
        ms += task.step == Step::kRound ? roundCostMs(task.expectedMs, ownRunMs) : task.expectedMs;
        // A compile or a probe is short, but a first run or round follows it.
        if (task.step == Step::kCompile || task.step == Step::kSymbols || task.step == Step::kProbe) {
            ms += firstTimingMs;
        }
    }
    return ms + runningMs_;
}

bool Slots::holdsRounds(const Task &round, int64_t ownRunMs) const {
    if (round.expectedMs > 2 * ownRunMs || groupWidth() > static_cast<int>(kRoundsPerOwnRun)) return false;
    return std::any_of(queue_.begin(), queue_.end(), [](const Task &task) { return task.step != Step::kRound; });
}

bool Slots::awaitsItsRound(const Task &task) const {
    return task.step == Step::kRound && (*task.submission >= decided_.size() || !decided_[*task.submission]);
}

int Slots::groupWidth() const {
    std::vector<size_t> submissions;
    for (const Task &task : queue_) {
        if (!awaitsItsRound(task)) continue;
        if (std::find(submissions.begin(), submissions.end(), *task.submission) == submissions.end()) {
            submissions.push_back(*task.submission);
        }
        if (submissions.size() == kRoundsPerOwnRun) break;
    }
    return static_cast<int>(std::max<size_t>(submissions.size(), 1)) + 1;
}

void Slots::groupRounds(std::vector<Task> &group, int free) {
    while (group.size() < kRoundsPerOwnRun && static_cast<int>(group.size()) + 2 <= free) {
        auto next = queue_.end();
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (!awaitsItsRound(*it)) continue;
            bool grouped = std::any_of(group.begin(), group.end(),
                                       [&](const Task &member) { return member.submission == it->submission; });
            if (!grouped && (next == queue_.end() || startsBefore(*it, *next))) next = it;
        }
        if (next == queue_.end()) return;
        group.push_back(*next);
        queue_.erase(next);
    }
}

}  // namespace grading
