// One grading's pipeline: every step of every pending submission (and the
// project's own compile and probe) in one queue of slots (grading/slots),
// each submission's next step queued as soon as its previous one ends, as
// its stage moves (grading/stages); the project's own runs give the
// figures (grading/own_runs). pipeline.cpp opens with what each step's end
// unblocks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "grading/options.h"
#include "grading/own_runs.h"
#include "grading/slots.h"
#include "grading/stages.h"
#include "grading/step_log.h"
#include "grading/submissions.h"
#include "reports/record.h"
#include "run/process.h"
#include "run/queue.h"
#include "verdicts/classify.h"
#include "verdicts/forgery.h"
#include "verdicts/kit.h"
#include "verdicts/memory_check.h"
#include "verdicts/rounds.h"

namespace grading {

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
 * Where a submission's extended checks stand, beside its stage. They start
 * once: after a near probe, before its first round or beside its first run
 * (most that get there pass), or when it passed the judge's checks
 * without either, too slow or not (a far probe's); they end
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
 * 0 outside kFirstRound, kRounds and kRoundsDecided (moveTo refuses to
 * leave them otherwise); plan is set once its rounds start.
 */
struct InFlight {
    Extras extras = Extras::kNotStarted;
    std::string judge;                                 // its judge, once compiled
    std::vector<verdicts::Finding> findings;           // what its object calls and defines that it may not
    int64_t checksMs = 0;                              // the most CPU time its runs take outside the benchmark
    int64_t expectedMs = 0;                            // how long its judged runs are expected to take
    std::optional<verdicts::RoundPlan> plan;           // the driver of its rounds
    int roundsLeft = 0;                                // rounds of the batch still queued or running
    std::string slowTitle;                             // the case a round's judged run reached
    std::string extraJudge;                            // the extended checks' program, once built
    std::optional<verdicts::ExtraOutcome> extra;       // what they said, unless their build failed
    Extras memory = Extras::kNotStarted;               // where the memory check stands
    std::string memoryProgram;                         // the memory-checked program, once built
    std::optional<verdicts::MemoryCheck> memoryCheck;  // what its run said, once it ran
    std::vector<std::string> folders;                  // the folders of judges that it holds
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

    // Makes a pipeline that compiles with kit, whose forgery checks compare
    // against the kit's judge.
    Pipeline(const GradeOptions &options, const verdicts::Kit &kit, const std::string &tempRoot,
             const std::vector<Submission> &submissions, reports::GradeReport &report, Finished finished);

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
    Stage stageOf(size_t i) const { return stages_.of(i); }

    // Returns where every submission stands, and the moves taken so far.
    const Stages &stages() const { return stages_; }

    // Returns the seconds that the queued steps and the submissions not yet
    // at their first run are expected to take on the slots.
    int64_t secondsLeft() const;

    // Returns how many children run now.
    int running() const { return slots_.running(); }

    // Returns a row for every child that ended so far, in the order they
    // ended, timed since start.
    const std::vector<StepRow> &stepLog() const { return log_; }

  private:
    // A started child: its task's place in started_, which run it is, and
    // its slot; an own run is shared by the rounds at started_[task] and
    // the members - 1 after it.
    struct ChildOf {
        size_t task;
        Side side;
        size_t members = 1;
        int slot = 0;
    };

    // Writes the step log to options.stepLog, if it names one; throws
    // run::Fault when it cannot.
    void writeStepLog() const;

    // Moves submission i to stage to; a round's queued rounds are skipped
    // once its rounds decided.
    void moveTo(size_t i, Stage to);
    // Returns the job of task: for a round, its judged run.
    run::Job jobOf(const Task &task) const;

    // The handlers of the steps, one each, called by done as a child ends;
    // judge is the judge that a compile that ended well built, else "".

    // Takes the project's own judge; queues its probe.
    void ownCompiled(const run::Child &child, const std::string &judge);
    // Takes the project's own projection; queues the probes waiting for it.
    void ownProbed(const run::Child &child);
    // Takes a run of the project's own judge beside a round into own_; the
    // first warns of a time limit too low for it.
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
    // still queued, and lets go of its folders of judges.
    void finish(size_t i);
    // Holds the folder of program, which a build of submission i installed
    // (or found installed by an identical one), until i is finished; one
    // that ends after i was finished is let go at once.
    void hold(size_t i, const std::string &program);
    // Moves folder, a folder of judges that no submission holds any more,
    // aside and hands it to the remover, so that the grading's end does
    // not wait for its removal; never the project's own judge's.
    void retire(const std::string &folder);

    // Cuts each round's judged run whose bound already decides against the
    // reference run beside it, once that one has ended.
    void cut(const run::Running &running);
    // Ends the extended checks and memory checks of submissions already
    // finished.
    void endUnread(const run::Running &running);

    const GradeOptions &options_;
    const verdicts::Kit &kit_;
    const std::string tempRoot_, judges_;
    const std::vector<Submission> &submissions_;
    reports::GradeReport &report_;
    Finished finished_;
    Slots slots_;
    OwnRuns own_;
    Stages stages_;
    std::vector<InFlight> flight_;   // by submission
    std::vector<Started> started_;   // every task started, in order
    std::vector<ChildOf> children_;  // every child started, by tag
    std::string ownJudge_;
    std::vector<size_t> waitingProbe_;    // kAwaitingOwnProbe, in the order they got there
    SlotNumbers slotNumbers_;             // the slots that running children hold
    std::map<std::string, int> holders_;  // by folder of judges: the submissions not finished that hold it
    int retired_ = 0;                     // folders of judges retired so far
    int64_t startMs_ = 0;                 // when start queued the first steps
    std::vector<StepRow> log_;            // every child that ended
};

}  // namespace grading
