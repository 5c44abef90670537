/*
 * The slots of a grading and the queue of steps waiting for them: which
 * step starts next, and on how many slots. It knows steps and submissions'
 * indices, never their records.
 *
 * Every step takes one slot, except a round, which waits for two free ones:
 * its judged run and a run of the project's own, started together. Where
 * more are free, up to kRoundsPerOwnRun - 1 more queued rounds of other
 * submissions start with it, each on a slot of its own, and share that own
 * run (a group): its runs turn through its cores as they go (run/queue.h),
 * so that all see the same cores and load (at -j 1 a round takes the one
 * slot and runs both). So that groups fill, a round no longer than two own
 * runs lets the other queued steps start before it until rounds of
 * kRoundsPerOwnRun submissions are queued or nothing else is.
 *
 * The order: the project's own compile and probe (every probe waits for
 * them); then the steps of a submission past its first checks, the nearest
 * its verdict first, so that each one started is kept before the next is
 * (an interrupted grading keeps the passes too): a check's run that its
 * record, or its time, waits for alone (settled); the first runs and
 * rounds, the longest expected first, so that the last to end is not a
 * long one started late; the checks' runs, then their builds, of the
 * earliest submission first; last the first checks (kFirstChecks), the
 * probes, listings and compiles of the earliest submission first.
 *
 * But most submissions of a class end in their first checks, at a tenth of
 * what one that passes them costs: while first checks are queued, the
 * other steps (a group of rounds too) leave them firstChecksShare(jobs) of
 * the slots, and they
 * take the slots that the others leave (a round waiting for its group's,
 * too), so that they end before half the wall, and the passes go on at
 * the pace of their rounds from the first minutes.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace grading {

// What a step of the pipeline does. Its order here means nothing: the order
// in which steps start is kOrder's.
enum class Step {
    kOwnCompile,
    kOwnProbe,
    kCompile,
    kSymbols,
    kProbe,
    kExtraBuild,
    kMemoryBuild,
    kFirstRun,
    kRound,
    kExtraRun,
    kMemoryRun
};

// Where each step ranks in the order above: a lower rank starts first; a
// settled check's run ranks as kSettledRank. Within a rank, the runs and
// rounds go the longest expected first, the other steps the earliest
// submission first.
struct StepRank {
    Step step;
    int rank;
};
constexpr int kSettledRank = 2;
constexpr std::array<StepRank, 11> kOrder = {{{Step::kOwnCompile, 0},
                                              {Step::kOwnProbe, 1},
                                              {Step::kFirstRun, 3},
                                              {Step::kRound, 3},
                                              {Step::kMemoryRun, 4},
                                              {Step::kExtraRun, 4},
                                              {Step::kMemoryBuild, 5},
                                              {Step::kExtraBuild, 5},
                                              {Step::kProbe, 6},
                                              {Step::kSymbols, 7},
                                              {Step::kCompile, 8}}};

// A submission's first checks: the steps up to its probe, where most
// submissions of a class get their verdict.
constexpr std::array<Step, 3> kFirstChecks = {Step::kProbe, Step::kSymbols, Step::kCompile};

// Returns the slots of jobs that the first checks keep while they are
// queued: a third, at least one from -j 2 on.
constexpr int firstChecksShare(int jobs) { return jobs < 2 ? 0 : std::max(1, jobs / 3); }

/*
 * A step waiting for its slots. submission is none exactly for the
 * project's own steps (kOwnCompile, kOwnProbe). expectedMs is how long it
 * is expected to run, for the longest first; stopMs is the judged run's
 * argument of a first run or a round. settled is true only for an extended
 * check's or memory check's step of a submission whose verdict is taken and
 * waits for it alone, or whose single run's rounds wait for it. The checks
 * before a first round are not settled: they go after the rounds of those
 * already checked, and fill the slots that the groups leave.
 */
struct Task {
    Step step;
    std::optional<size_t> submission;  // its index in the grading's submissions
    int64_t expectedMs;
    int32_t stopMs = 0;
    bool settled = false;
};

// The most rounds, each of another submission, that share one run of the
// project's own started with them: each judged run is compared with that
// run, under the same load on the same cores, at a fifth of the own runs'
// cost of a pair each.
constexpr size_t kRoundsPerOwnRun = 5;

// Returns step's name in the step log (step_log.h): own_compile, own_probe,
// compile, symbols, probe, extra_build, memory_build, first_run, round,
// extra_run or memory_run.
const char *stepName(Step step);

// Returns what a round costs the slots: its judged run of judgedMs, and its
// share of the own run of ownRunMs that kRoundsPerOwnRun rounds share.
constexpr int64_t roundCostMs(int64_t judgedMs, int64_t ownRunMs) {
    return judgedMs + ownRunMs / static_cast<int64_t>(kRoundsPerOwnRun);
}

// Returns whether a should start before b, in the order above.
bool startsBefore(const Task &a, const Task &b);

// Returns whether step is part of the extended checks or the memory check,
// which nothing reads once the record is finished.
bool isCheckStep(Step step);

// Returns whether step is one of kFirstChecks.
bool isFirstCheck(Step step);

// What the queue gives to start: one step, or a round with the rounds of
// its group; or a round of a submission whose rounds decided, to be counted
// and not run (skipped).
struct Taken {
    std::vector<Task> tasks;
    bool skipped = false;
};

/*
 * The steps queued on a grading's slots (jobs of them), and those in use.
 * Once a submission's rounds decided (roundsDecided), its rounds still
 * queued come out skipped and join no group.
 */
class Slots {
  public:
    explicit Slots(int jobs) : jobs_(jobs) {}

    // Queues task.
    void push(const Task &task) { queue_.push_back(task); }

    // Returns the steps to start next on free slots, their own run not
    // counted, given how long a run of the project's own takes; none when
    // the next does not fit or nothing is queued.
    std::optional<Taken> next(int free, int64_t ownRunMs);

    // Counts a slot taken by a child of task (a round's own run counts as
    // its round).
    void started(const Task &task);

    // Gives back the slot of a child of task.
    void ended(const Task &task);

    // Marks submission's rounds as decided.
    void roundsDecided(size_t submission);

    // Marks submission's checks still queued as settled: its record, or its
    // single run's rounds, wait for them alone.
    void settle(size_t submission);

    // Drops submission's checks still queued.
    void dropChecks(size_t submission);

    // Returns the milliseconds that the queued steps are expected to take
    // on the slots, each compile, listing and probe followed by a first
    // timing of firstTimingMs, each round costing its share of an own run
    // of ownRunMs (roundCostMs); with those running.
    int64_t queuedMs(int64_t firstTimingMs, int64_t ownRunMs) const;

    // Returns how many children run now.
    int running() const { return running_; }

  private:
    // Returns whether round, the next to start, waits for the rounds of
    // other submissions to share its own run: while it is not expected to
    // take longer than two own runs, fewer than kRoundsPerOwnRun
    // submissions have rounds queued, and other steps are queued, which
    // start first.
    bool holdsRounds(const Task &round, int64_t ownRunMs) const;
    // Returns whether task is a round still to run: its submission's rounds
    // have not decided.
    bool awaitsItsRound(const Task &task) const;
    // Returns the slots that the next round's group takes: one for each
    // submission with rounds queued, up to kRoundsPerOwnRun, and one for
    // the own run.
    int groupWidth() const;
    // Adds to group (a round taken from the queue) queued rounds of other
    // submissions, the first to start first, up to kRoundsPerOwnRun in all
    // and while free slots hold them and one own run.
    void groupRounds(std::vector<Task> &group, int free);

    // Returns whether a step past the first checks that takes width slots
    // must leave them to the first checks: some are queued, and it would
    // hold more than the slots that their share leaves, beside others.
    bool leavesToFirstChecks(int width) const;
    // Returns the most slots that a group of rounds takes: all, or while
    // first checks are queued those that their share leaves (two at least).
    int mostForAGroup() const;
    // Returns the queued first check to start first, or the queue's end.
    std::vector<Task>::iterator firstCheck();

    int jobs_;
    std::vector<Task> queue_;    // steps waiting for slots
    std::vector<bool> decided_;  // by submission: its rounds decided
    int running_ = 0;
    int runningFirst_ = 0;  // of running_, children of first checks
    int64_t runningMs_ = 0;
};

}  // namespace grading
