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
 * The order: the steps of kStartsFirst in that order (short, or they
 * unblock the rest); then the settled runs, whose records are kept or timed
 * when they end, so that an interrupted grading keeps them; then the other
 * runs, the longest expected first, so that the last to end is not a long
 * one started late.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace grading {

// What a step of the pipeline does. Its order here means nothing: the order
// in which steps start is kStartsFirst's, then that of the runs.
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

// The steps that start before any run, in the order they start.
constexpr std::array<Step, 7> kStartsFirst = {Step::kOwnCompile, Step::kOwnProbe,   Step::kCompile,    Step::kSymbols,
                                              Step::kProbe,      Step::kExtraBuild, Step::kMemoryBuild};

// The runs, which start after every step of kStartsFirst: settled first,
// then the longest first.
constexpr std::array<Step, 4> kRuns = {Step::kFirstRun, Step::kRound, Step::kExtraRun, Step::kMemoryRun};

/*
 * A step waiting for its slots. submission is none exactly for the
 * project's own steps (kOwnCompile, kOwnProbe). expectedMs is how long it
 * is expected to run, for the longest first; stopMs is the judged run's
 * argument of a first run or a round. settled is true only for an extended
 * check's or memory check's step of a submission whose verdict is taken and
 * waits for it alone, or whose single run's rounds wait for it. The checks
 * before a first round are not settled: they go, the longest first, with
 * the rounds of those already checked, so that the slots that the groups
 * leave take them.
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

    // Counts a slot taken by a child expected to take expectedMs.
    void started(int64_t expectedMs);

    // Gives back the slot of a child that was expected to take expectedMs.
    void ended(int64_t expectedMs);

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

    int jobs_;
    std::vector<Task> queue_;    // steps waiting for slots
    std::vector<bool> decided_;  // by submission: its rounds decided
    int running_ = 0;
    int64_t runningMs_ = 0;
};

}  // namespace grading
