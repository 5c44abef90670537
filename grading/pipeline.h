// One grading's pipeline: every step of every pending submission (and the
// project's own compile and probe) in one queue of slots,
// each submission's next step queued as soon as its previous one ends.
// pipeline.cpp opens with how it works.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "grading/options.h"
#include "grading/submissions.h"
#include "reports/record.h"
#include "run/process.h"
#include "run/queue.h"
#include "verdicts/classify.h"
#include "verdicts/forgery.h"
#include "verdicts/memory_check.h"
#include "verdicts/rounds.h"

namespace grading {

// What a step of the pipeline does; before kFirstRun, its order is the
// priority of the steps.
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

/*
 * A step waiting for its slots: a round takes two (the judged run and the
 * project's own, started together), or one more beside other submissions'
 * rounds started with it, which share that own run; every other step one.
 * submission is none exactly for the project's own steps (kOwnCompile,
 * kOwnProbe).
 * expectedMs is how long it is expected to run, for the longest first;
 * stopMs is the judged run's argument of a first run or a round. settled is
 * true only for an extended check's or memory check's step of a submission
 * whose verdict is taken and waits for it alone, or whose single run's
 * rounds wait for it. The checks before a first round are not settled:
 * they go, the longest first, with the rounds of those already checked, so
 * that the slots that the groups leave take them.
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
// run, under the same load on the same cores, at a third of the own runs'
// cost of a pair each.
constexpr size_t kRoundsPerOwnRun = 3;

// Returns whether a should start before b: the steps before kFirstRun in
// that order (short, or they unblock the rest), then the settled runs, whose
// records are kept or timed when they end, then the other runs, the longest
// first.
bool startsBefore(const Task &a, const Task &b);

// Which run of its task a child is: a round's judged run or the project's
// own beside it, or the only run of any other step.
enum class Side { kOnly, kJudged, kOwn };

/*
 * A task once started. firstHalf holds a round's run that ended first (its
 * judged run, or the own run that its group shares) until the other ends;
 * cutMs is set once the round's judged run was cut, to the bound on its
 * benchmark time. Both stay empty for every other step.
 */
struct Started {
    Task task;
    std::optional<run::Child> firstHalf;
    std::optional<int32_t> cutMs;
};

/*
 * Where a submission stands in the pipeline. Its legal transitions, each
 * made where the step named ends ("judged" is where a verdict is taken, and
 * goes on as afterVerdict says):
 *
 *   kElsewhere         -> kCompiling          pending: its compile is queued
 *   kCompiling         -> kListing            its judge built: its symbols are listed
 *                      -> kFinished           no_compila
 *   kListing           -> kProbing            the project's own probe has ended
 *                      -> kAwaitingOwnProbe   it has not, and its probe waits for it
 *   kAwaitingOwnProbe  -> kProbing            the project's own probe ended
 *   kProbing           -> kChecking           near: its checks first, then its first round
 *                      -> kFirstRun           near, against a given reference: one run, its checks beside it
 *                      -> kFirstRound         far: two rounds at once, without the checks
 *                      -> judged              a check failed, it crashed, hit a limit, or forgery
 *   kFirstRun          -> kAwaitingChecks     its verdict rests on its time, and a check of it still runs
 *                      -> kRounds             it does, and they ended: a confirming round first if it passed
 *                      -> judged              it does not, or they found a fault, which stands whatever its time
 *   kChecking          -> kFirstRound         they ended, and found nothing that stands
 *                      -> judged              they found a fault, which stands whatever its time
 *   kAwaitingChecks    -> kRounds             they ended, found nothing that stands, and its single run's
 *                                             verdict rests on its time
 *                      -> judged              they found a fault, which stands whatever its time
 *   kFirstRound        -> kRounds             its first round to end, its first run too, passed or was too slow
 *                      -> kRoundsDecided      it failed otherwise
 *   kRounds            -> kRounds             a round ended; or the batch did, and the plan gives another
 *                      -> kRoundsDecided      a round decided, or failed otherwise
 *                      -> judged              the batch ended, and the plan gives no more
 *   kRoundsDecided     -> judged              its rounds still queued were skipped, those running ended
 *   judged             -> kAwaitingExtras     it passed and its extended checks, or its class is one that the
 *                                             memory check may change and that check, have not ended
 *                      -> kFinished
 *   kAwaitingExtras    -> kFinished           the last of those checks ended
 *
 * kFinished is last: the record is kept, its steps still queued are dropped
 * and those running are ended or ignored. A submission without a file, or
 * kept from an earlier grading, stays kElsewhere.
 */
enum class Stage {
    kElsewhere,
    kCompiling,
    kListing,
    kAwaitingOwnProbe,
    kProbing,
    kChecking,
    kFirstRun,
    kAwaitingChecks,
    kFirstRound,
    kRounds,
    kRoundsDecided,
    kAwaitingExtras,
    kFinished
};

/*
 * Where a submission's extended checks stand, beside its stage. They start
 * once: after a near probe, before its first round or beside its first run
 * (most that get there pass), or when it passed without either; they end
 * when their build fails or their run ends, unless its record was finished
 * first, which drops or ends them. Only a record that passed takes what
 * they said. The memory check (its build, then its run) stands the same
 * way: it starts with them after a near probe, or once the verdict is one
 * it may change (memoryCheckApplies), and only such a verdict takes what it
 * found.
 */
enum class Extras { kNotStarted, kRunning, kEnded };

/*
 * What the pipeline keeps of one submission beside its stage. roundsLeft
 * counts the rounds of the current batch not yet ended or skipped, and is
 * 0 outside kFirstRound, kRounds and kRoundsDecided; plan is set once its
 * rounds start.
 */
struct InFlight {
    Stage stage = Stage::kElsewhere;
    Extras extras = Extras::kNotStarted;
    std::string judge;                                     // its judge, once compiled
    std::vector<verdicts::Finding> findings;               // what its object calls and defines that it may not
    int64_t checksMs = 0;                                  // the most CPU time its runs take outside the benchmark
    int64_t expectedMs = 0;                                // how long its judged runs are expected to take
    std::optional<verdicts::RoundPlan> plan;               // the driver of its rounds
    int roundsLeft = 0;                                    // rounds of the batch still queued or running
    std::string slowTitle;                                 // the case a round's judged run reached
    std::string extraJudge;                                // the extended checks' program, once built
    std::optional<verdicts::ExtraOutcome> extra;           // what they said, unless their build failed
    Extras memory = Extras::kNotStarted;                   // where the memory check stands
    std::string memoryProgram;                             // the memory-checked program, once built
    std::optional<verdicts::MemoryFinding> memoryFinding;  // what its run found, if anything
};

/*
 * One grading's pipeline over submissions, filling report's records (one a
 * submission, in their order); finished hears each submission as its record
 * is done. run drives it with run::runQueue; start, take, done and tick are
 * what runQueue calls, open so that a test can drive them with children of
 * its own.
 */
class Pipeline {
  public:
    using Finished = std::function<void(size_t, const Pipeline &)>;

    // Makes a pipeline whose forgery checks compare against judgeSymbols.
    Pipeline(const GradeOptions &options, const std::string &tempRoot, const std::vector<Submission> &submissions,
             GradeReport &report, verdicts::JudgeSymbols judgeSymbols, Finished finished);

    // Runs every step of the pending submissions to its end.
    void run(const std::vector<size_t> &pending);

    // Queues the first steps: the project's own compile and each pending one's.
    void start(const std::vector<size_t> &pending);

    // Returns the jobs to start now on free slots, each tagged anew.
    std::vector<run::TaggedJob> take(int free);

    // Takes what the child started with tag left, and queues what follows.
    void done(size_t tag, run::Child &child);

    // Cuts the rounds' judged runs that already decide, and ends the extended
    // checks that nothing reads any more, among the running children.
    void tick(const run::Running &running);

    // Returns the task that the child started with tag belongs to.
    const Task &taskOf(size_t tag) const { return started_[children_[tag].task].task; }

    // Returns which run of its task the child started with tag is.
    Side sideOf(size_t tag) const { return children_[tag].side; }

    // Returns where submission i stands.
    Stage stageOf(size_t i) const { return flight_[i].stage; }

    // Returns the seconds that the queued steps and the submissions not yet
    // at their first run are expected to take on the slots.
    int64_t secondsLeft() const;

    // Returns how many children run now.
    int running() const { return running_; }

  private:
    // A started child: its task's place in started_, and which run it is;
    // an own run is shared by the rounds at started_[task] and the
    // members - 1 after it.
    struct ChildOf {
        size_t task;
        Side side;
        size_t members = 1;
    };

    // Returns how long a judge run of the project's own solution takes: the
    // median CPU time of its runs beside rounds so far; before any, the
    // given reference, or 5 s.
    int64_t runMs() const;
    // Returns how long a submission's first timing takes on the slots: one
    // run against a given reference, a round of two runs otherwise.
    int64_t firstTimingMs() const;
    // Returns the reference that runs are given as their argument and
    // limits: the given one; else the median benchmark time of the project's
    // own runs beside rounds so far; before any, twice what its probe
    // projected (which falls short of a whole run). A round's verdict does
    // not rest on it: it compares the judged run with the own run beside it.
    int32_t referenceOrEstimateMs() const;
    // Returns whether round, the next to start, waits for the rounds of
    // other submissions to share its own run: while it is not expected to
    // take longer than two own runs, fewer than kRoundsPerOwnRun
    // submissions have rounds queued, and other steps are queued, which
    // start first.
    bool holdsRounds(const Task &round) const;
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
    // Returns the job of task: for a round, its judged run.
    run::Job jobOf(const Task &task) const;

    // The handlers of the steps, one each, called by done as a child ends;
    // judge is the judge that a compile that ended well built, else "".

    // Takes the project's own judge; queues its probe.
    void ownCompiled(const run::Child &child, const std::string &judge);
    // Takes the project's own projection; queues the probes waiting for it.
    void ownProbed(const run::Child &child);
    // Takes a run of the project's own judge beside a round into runMs and
    // referenceOrEstimateMs; the first warns of a time limit too low for it.
    void ownRan(const run::Child &own);
    // Announces when the time limit is too low for a correct solution, given
    // the CPU time of a run of the project's own.
    void warnOfLimit(int64_t ownCpuMs) const;
    // Queues submission i's listing, or ends it as no_compila.
    void compiled(size_t i, const run::Child &child, const std::string &judge);
    // Takes submission i's findings; queues its probe, or holds it for the
    // project's own.
    void listed(size_t i, const run::Child &child);
    // Ends submission i when its probe failed a check, crashed, hit a limit
    // or shows forgery; else, when far, queues its two rounds; else its
    // extended checks and memory check, and, against a given reference, its
    // first run beside them.
    void probed(size_t i, const run::Child &child);
    // Gives task's submission the first run's verdict against the given
    // reference, and goes on to timeOnceChecked when that verdict rests on
    // its time.
    void firstRan(const Task &task, const run::Child &child);
    // Once submission i's checks found nothing that stands, starts its
    // first round, or, after a single run, its rounds; holds it while they
    // run, settled after a single run.
    void timeOnceChecked(size_t i);
    // Returns whether a check of submission i found a fault that stands
    // whatever its time: a memory fault, or failed extended checks.
    bool faultFound(size_t i) const;
    // Keeps a round's run that ended first; once both ended, takes the
    // round. An own run is taken once, for every round that shares it.
    void roundHalfEnded(const ChildOf &of, run::Child &child);
    // Takes a round whose two runs ended; once its batch ended, goes on.
    void roundEnded(const Started &started, const run::Child &judged, const run::Child &own);
    // Takes a round into submission i's record, the rounds not having
    // decided: a round that fails otherwise gives its class, like make judge.
    void takeRound(size_t i, const Started &started, const run::Child &judged, const run::Child &own);
    // Counts a round of submission i not run because its rounds decided.
    void roundSkipped(size_t i);
    // Queues submission i's extended run, or ends its extended checks.
    void extraBuilt(size_t i, const run::Child &child, const std::string &judge);
    // Takes what submission i's extended checks said.
    void extraRan(size_t i, const run::Child &child);
    // Queues submission i's memory-checked run, or ends its memory check.
    void memoryBuilt(size_t i, const run::Child &child, const std::string &program);
    // Takes what submission i's memory-checked run found.
    void memoryRan(size_t i, const run::Child &child);

    // Starts submission i's rounds at stage: a plan whose first batch is
    // first rounds against stopMs, each expected to take expectedMs (0: as
    // long as a judged run that stops), confirming or not.
    void startRounds(size_t i, Stage stage, int first, int32_t stopMs, int64_t expectedMs = 0,
                     verdicts::PlanStart start = verdicts::PlanStart::kPlain);
    // Queues batch's rounds of submission i, each expected to take
    // expectedMs (0: as long as a judged run that stops), at least runMs.
    void queueRounds(size_t i, const verdicts::RoundBatch &batch, int64_t expectedMs);
    // Once every round of submission i's batch ended: the plan's next
    // batch, unless the rounds decided or it gives none.
    void batchEnded(size_t i, const run::Child &lastJudged);
    // Gives submission i the verdict of its rounds, if any gave a time.
    void finishRounds(size_t i);
    // Ends submission i, whose verdict is taken, once the checks that its
    // class waits for ended.
    void afterVerdict(size_t i);
    // Queues submission i's extended checks, once.
    void startExtras(size_t i);
    // Marks submission i's checks still queued as settled: its record, or
    // its single run's rounds, wait for them alone.
    void settle(size_t i);
    // Queues step of submission i, expected to take expectedMs, settled when
    // its record, or its time, waits for it alone.
    void queueCheck(size_t i, Step step, int64_t expectedMs);
    // Marks submission i's extended checks ended; ends it if it waited.
    void extrasEnded(size_t i);
    // Queues submission i's memory check, once.
    void startMemory(size_t i);
    // Returns whether submission i's record waits for its extended checks
    // or its memory check, starting those it needs.
    bool awaitsChecks(size_t i);
    // Ends submission i if it waited and no check it needs still runs, or
    // takes up its time again if that waited for them.
    void checkEnded(size_t i);
    // Keeps submission i's record, error_de_memoria when its memory check
    // found a fault and may change its class, with its extended checks'
    // verdict when it passed; drops its extended checks and memory check
    // still queued.
    void finish(size_t i);

    // Cuts each round's judged run whose bound already decides against the
    // reference run beside it, once that one has ended.
    void cut(const run::Running &running);
    // Ends the extended checks and memory checks of submissions already
    // finished.
    void endUnread(const run::Running &running);

    const GradeOptions &options_;
    const std::string tempRoot_, judges_;
    const std::vector<Submission> &submissions_;
    GradeReport &report_;
    Finished finished_;
    std::vector<InFlight> flight_;   // by submission
    std::vector<Task> queue_;        // steps waiting for slots
    std::vector<Started> started_;   // every task started, in order
    std::vector<ChildOf> children_;  // every child started, by tag
    std::string ownJudge_;
    verdicts::JudgeSymbols judgeSymbols_;  // what the judge's own code calls and defines
    std::vector<int32_t> ownTimes_;        // benchmark times of the project's own runs beside rounds
    std::vector<int64_t> ownCpu_;          // and their CPU times
    int32_t ownTimeMs_ = 0;                // the median of ownTimes_, once any
    int64_t ownCpuMs_ = 0;                 // the median of ownCpu_, once any
    int64_t ownProjectedMs_ = 0;           // what the project's own probe projected, once known
    std::vector<size_t> waitingProbe_;     // kAwaitingOwnProbe, in the order they got there
    int running_ = 0;
    int64_t runningMs_ = 0;
};

}  // namespace grading
