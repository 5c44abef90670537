/*
 * How a grading runs: run::runQueue asks take for jobs whenever a slot is
 * free (grading/slots decides which), tells done of each child that ended,
 * whose handler moves its submission's stage (grading/stages) and queues
 * what follows, and lets tick look at those still running about every
 * 50 ms: it cuts a round's judged run as soon as its CPU time already
 * decides against the own run beside it, once that one ended.
 *
 * What the end of each step unblocks: the project's own compile, its probe;
 * that probe, every probe (a projection is read against the project's own,
 * to tell a far one); a compile, its listing (nm), or its record
 * (no_compila); a listing, its probe. A probe (a short judge run with every
 * check) ends its submission when a check fails, it crashes, hits a limit
 * or shows forgery; a far one goes to two rounds, and to its checks once
 * they gave its verdict; a near one to its extended checks and memory check
 * first (against a given reference, its first run beside them), so that the
 * class's most common faults past the judge's checks cost no timing. A
 * round's batch ends in the next batch of its RoundPlan, or the verdict.
 *
 * A record is final, and kept at once (finished), when its last step ended;
 * for one that passed the judge's checks (too slow or not), once its
 * extended checks ended too, and for one that the memory check may change,
 * once that ended. Its checks still queued are then dropped, and those still
 * running ended (tick) and ignored.
 */
#include "grading/pipeline.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "harness/judge_lines.h"
#include "reports/compile_log.h"
#include "reports/record.h"
#include "run/fault.h"
#include "run/files.h"
#include "verdicts/classify.h"
#include "verdicts/jobs.h"
#include "verdicts/judge_output.h"
#include "verdicts/kit.h"

namespace grading {
namespace {

namespace fs = std::filesystem;

using run::Child;
using run::Job;

// A linear solution's extended checks take a second or two.
constexpr int64_t kExtraExpectedMs = 2000;

// A linear solution's memory-checked run takes a quarter of a second.
constexpr int64_t kMemoryExpectedMs = 300;

// Fills record with what a judge run of its class says.
void takeOutcome(reports::GradeRecord &record, const verdicts::Outcome &outcome, const Child &child) {
    static_cast<verdicts::Outcome &>(record) = outcome;
    record.cpuMs = run::cpuMs(child);
    record.wallMs = child.wallMs;
    record.status = child.signal == 0 ? std::optional<int64_t>(child.status) : std::nullopt;
    record.signal = child.signal != 0 ? std::optional<int64_t>(child.signal) : std::nullopt;
    record.stoppedEarly = verdicts::wasStopped(child.out);
}

// Fills record with what a probe of its class says, without its times: its
// benchmark's time, if it got there, was only the probe's.
void takeUntimed(reports::GradeRecord &record, const verdicts::Outcome &outcome, const Child &child) {
    takeOutcome(record, outcome, child);
    record.timeMs.reset();
    record.overheadPct.reset();
    record.stoppedEarly = false;
}

// Returns the run of started's round that ended before child, now that
// both have; while the other runs, keeps child and returns none.
std::optional<Child> otherHalf(Started &started, const Child &child) {
    if (!started.firstHalf) {
        started.firstHalf = child;
        return std::nullopt;
    }
    std::optional<Child> first = std::move(started.firstHalf);
    started.firstHalf.reset();
    return first;
}

// Gives record the verdict of its rounds.
void takeRounds(reports::GradeRecord &record, const std::string &slowTitle) {
    verdicts::RoundsVerdict verdict = verdicts::combineRounds(record.rounds);
    record.firstOverheadPct = record.overheadPct;
    record.overheadPct = verdict.overheadPct;
    record.timeMs = verdict.middle.solutionMs;
    record.verdictReferenceMs = verdict.middle.refMs;
    record.stoppedEarly = verdict.middle.stopped;
    record.verdict = verdict.tooSlow ? verdicts::Verdict::kDemasiadoLenta : verdicts::Verdict::kCorrecta;
    record.diagnostic = verdict.tooSlow ? verdicts::kTooSlowLine : "";
    record.caseTitle = verdict.tooSlow ? slowTitle : "";
    if (verdict.belowFloor) {
        record.verdict = verdicts::Verdict::kSospechosa;
        record.diagnostic = verdicts::floorDiagnostic(verdict);
        record.caseTitle = harness::kBenchmarkHeading;
    }
}

}  // namespace

Pipeline::Pipeline(const GradeOptions &options, const verdicts::Kit &kit, const std::string &tempRoot,
                   const std::vector<Submission> &submissions, reports::GradeReport &report, Finished finished)
    : options_(options),
      kit_(kit),
      tempRoot_(tempRoot),
      judges_(tempRoot + "/judges"),
      submissions_(submissions),
      report_(report),
      finished_(std::move(finished)),
      slots_(options.jobs),
      own_(options.refMs),
      stages_(submissions.size()),
      flight_(submissions.size()) {}

void Pipeline::run(const std::vector<size_t> &pending) {
    start(pending);
    try {
        run::runQueue(
            options_.jobs, tempRoot_, [&](int free) { return take(free); },
            [&](size_t tag, Child &child) { done(tag, child); }, [&](const run::Running &running) { tick(running); });
    } catch (...) {
        // An interrupted grading's log says how far it got; its own fault,
        // if any, is the one to tell.
        try {
            writeStepLog();
        } catch (const run::Fault &) {
        }
        throw;
    }
    writeStepLog();
}

void Pipeline::writeStepLog() const {
    if (options_.stepLog.empty()) return;
    if (!run::writeWhole(options_.stepLog, stepLogCsv(log_))) {
        throw run::Fault("no se puede escribir el registro " + options_.stepLog + ": " + std::strerror(errno));
    }
}

void Pipeline::start(const std::vector<size_t> &pending) {
    startMs_ = run::nowMs();
    slots_.push({Step::kOwnCompile, std::nullopt, 0});
    for (size_t i : pending) {
        moveTo(i, Stage::kCompiling);
        slots_.push({Step::kCompile, i, 0});
    }
    if (options_.refMs) report_.referenceMs = *options_.refMs;
    options_.announce("Calificando " + std::to_string(pending.size()) +
                      (pending.size() == 1 ? " entrega" : " entregas") +
                      ": compilación, referencia, ejecuciones, rondas y pruebas extendidas en "
                      "una sola cola de " +
                      std::to_string(options_.jobs));
}

int64_t Pipeline::secondsLeft() const {
    int64_t ms = slots_.queuedMs(own_.firstTimingMs(), own_.runMs()) +
                 static_cast<int64_t>(waitingProbe_.size()) * own_.firstTimingMs();
    return ms / options_.jobs / 1000;
}

std::vector<run::TaggedJob> Pipeline::take(int free) {
    std::vector<run::TaggedJob> jobs;
    while (std::optional<Taken> taken = slots_.next(free, own_.runMs())) {
        const Task &task = taken->tasks[0];
        if (taken->skipped) {
            roundSkipped(*task.submission);
            continue;
        }
        bool round = task.step == Step::kRound;
        size_t first = started_.size();
        for (const Task &member : taken->tasks) {
            started_.push_back({member, std::nullopt, std::nullopt});
            jobs.push_back({children_.size(), jobOf(member)});
            children_.push_back({started_.size() - 1, round ? Side::kJudged : Side::kOnly, 1, slotNumbers_.take()});
            slots_.started(member);
        }
        if (round) {
            jobs.push_back(
                {children_.size(), verdicts::ownRoundJob(ownJudge_, own_.referenceOrEstimateMs(), options_.isolation)});
            children_.push_back({first, Side::kOwn, taken->tasks.size(), slotNumbers_.take()});
            slots_.started(task);
        }
        free -= static_cast<int>(taken->tasks.size()) + (round ? 1 : 0);
    }
    return jobs;
}

void Pipeline::moveTo(size_t i, Stage to) {
    bool inRounds = to == Stage::kFirstRound || to == Stage::kRounds || to == Stage::kRoundsDecided;
    if (!inRounds && flight_[i].roundsLeft != 0) {
        throw std::logic_error(std::string("error interno: una entrega salia de sus rondas con ") +
                               std::to_string(flight_[i].roundsLeft) + " sin terminar");
    }
    stages_.moveTo(i, to);
    if (to == Stage::kRoundsDecided) slots_.roundsDecided(i);
}

run::Job Pipeline::jobOf(const Task &task) const {
    const Submission *submission = task.submission ? &submissions_[*task.submission] : nullptr;
    const InFlight *flight = task.submission ? &flight_[*task.submission] : nullptr;
    switch (task.step) {
        case Step::kOwnCompile:
            return verdicts::compileJob(kit_.script, options_.ownSolution, false, options_.isolation);
        case Step::kOwnProbe:
            return verdicts::probeJob(ownJudge_, verdicts::judgeLimits(0, 3600), options_.isolation);
        case Step::kCompile:
            return verdicts::compileJob(kit_.script, submission->file.string(), false, options_.isolation);
        case Step::kSymbols:
            return verdicts::symbolsJob(fs::path(flight->judge).parent_path() / "solucion.o");
        case Step::kExtraBuild:
            return verdicts::compileJob(kit_.script, submission->file.string(), true, options_.isolation);
        case Step::kProbe:
            return verdicts::probeJob(flight->judge,
                                      verdicts::judgeLimits(own_.referenceOrEstimateMs(), options_.wallSeconds),
                                      options_.isolation);
        case Step::kFirstRun:
            return verdicts::judgeJob(flight->judge, {std::to_string(task.stopMs)},
                                      verdicts::judgeLimits(task.stopMs, options_.wallSeconds), options_.isolation);
        case Step::kRound:
            return verdicts::roundJudgedJob(flight->judge, own_.referenceOrEstimateMs(), task.stopMs,
                                            options_.wallSeconds, options_.isolation);
        case Step::kExtraRun:
            return verdicts::extraJob(flight->extraJudge, {}, options_.isolation);
        case Step::kMemoryBuild:
            return verdicts::memoryCompileJob(kit_.script, submission->file.string(), options_.isolation);
        case Step::kMemoryRun:
            return verdicts::memoryJob(flight->memoryProgram, own_.referenceOrEstimateMs(), options_.isolation);
    }
    throw std::logic_error("paso desconocido");
}

void Pipeline::done(size_t tag, Child &child) {
    const ChildOf of = children_[tag];
    const Task task = started_[of.task].task;
    slots_.ended(task);
    slotNumbers_.give(of.slot);
    log_.push_back({of.side == Side::kOwn ? "own_run" : stepName(task.step),
                    task.submission ? submissions_[*task.submission].name : "", child.startMs - startMs_,
                    child.startMs + child.wallMs - startMs_, of.slot});
    // A compile that ended well built a judge: it goes into the folder of
    // judges, out of the compile's own.
    bool built = child.status == 0 && !child.collected.empty();
    std::string path = built ? verdicts::installJudge(child, judges_) : "";
    if (built && task.submission) hold(*task.submission, path);
    // A compile that failed with the kit changed is the grading's fault: it
    // stops the grading before the record is kept.
    bool compile = task.step == Step::kOwnCompile || task.step == Step::kCompile || task.step == Step::kExtraBuild ||
                   task.step == Step::kMemoryBuild;
    if (compile && !built) verdicts::checkKitAfterFailure(kit_.script, kit_.content, tempRoot_);
    switch (task.step) {
        case Step::kOwnCompile:
            return ownCompiled(child, path);
        case Step::kOwnProbe:
            return ownProbed(child);
        case Step::kCompile:
            return compiled(*task.submission, child, path);
        case Step::kSymbols:
            return listed(*task.submission, child);
        case Step::kProbe:
            return probed(*task.submission, child);
        case Step::kFirstRun:
            return firstRan(task, child);
        case Step::kRound:
            return roundHalfEnded(of, child);
        case Step::kExtraBuild:
            return extraBuilt(*task.submission, child, path);
        case Step::kExtraRun:
            return extraRan(*task.submission, child);
        case Step::kMemoryBuild:
            return memoryBuilt(*task.submission, child, path);
        case Step::kMemoryRun:
            return memoryRan(*task.submission, child);
    }
}

void Pipeline::tick(const run::Running &running) {
    cut(running);
    endUnread(running);
}

void Pipeline::ownCompiled(const Child &child, const std::string &judge) {
    if (child.status != 0) throw run::Fault("la solución del proyecto no compila: " + child.err);
    ownJudge_ = judge;
    slots_.push({Step::kOwnProbe, std::nullopt, 0});
}

void Pipeline::ownProbed(const Child &child) {
    own_.probed(verdicts::projectedMs(child.out));
    if (!verdicts::wasStopped(child.out) || own_.projectedMs() <= 0) {
        throw run::Fault("la solución del proyecto no pasó el juez");
    }
    for (size_t i : waitingProbe_) {
        moveTo(i, Stage::kProbing);
        slots_.push({Step::kProbe, i, 0});
    }
    waitingProbe_.clear();
    if (options_.refMs) warnOfLimit(*options_.refMs);
}

void Pipeline::ownRan(const Child &own) {
    if (own.status != 0) throw run::Fault("la solución del proyecto no pasó el juez");
    // The first run's CPU time is the median of one.
    bool first = own_.ran(verdicts::printedTimeMs(own.out), run::cpuMs(own));
    if (first && !options_.refMs) warnOfLimit(run::cpuMs(own));
}

void Pipeline::warnOfLimit(int64_t ownCpuMs) const {
    std::string warning = verdicts::limitWarning(options_.wallSeconds, ownCpuMs);
    if (!warning.empty()) options_.announce(warning);
}

void Pipeline::compiled(size_t i, const Child &child, const std::string &judge) {
    if (child.status == 0) {
        flight_[i].judge = judge;
        moveTo(i, Stage::kListing);
        slots_.push({Step::kSymbols, i, 0});
        return;
    }
    reports::GradeRecord &record = report_.submissions[i];
    record.verdict = verdicts::Verdict::kNoCompila;
    record.compileLog = reports::relativeCompileLog(child.err, submissions_[i].file.parent_path().string());
    record.limit = child.limit;
    record.diagnostic =
        child.limit.empty() ? reports::firstErrorLine(record.compileLog) : "límite de " + child.limit + " al compilar";
    finish(i);
}

void Pipeline::listed(size_t i, const Child &child) {
    flight_[i].findings = verdicts::findingsOf(child.out, submissions_[i].file.string(), kit_.symbols);
    if (own_.projectedMs() > 0) {
        moveTo(i, Stage::kProbing);
        slots_.push({Step::kProbe, i, 0});
    } else {
        moveTo(i, Stage::kAwaitingOwnProbe);
        waitingProbe_.push_back(i);
    }
}

void Pipeline::probed(size_t i, const Child &child) {
    reports::GradeRecord &record = report_.submissions[i];
    verdicts::Outcome outcome = verdicts::classifyRun(child, verdicts::kProbeArgMs);
    verdicts::flagFindings(outcome, flight_[i].findings);
    for (const std::string &warning : verdicts::findingWarnings(flight_[i].findings)) {
        record.warnings.push_back(warning);
    }
    if (!verdicts::passedChecks(outcome.verdict)) {
        takeUntimed(record, outcome, child);
        afterVerdict(i);
        return;
    }
    InFlight &flight = flight_[i];
    flight.checksMs = verdicts::checksAllowanceMs(run::cpuMs(child), verdicts::printedTimeMs(child.out));
    int64_t projected = verdicts::projectedMs(child.out);
    if (verdicts::isFar(projected, own_.projectedMs())) {
        // Most likely too slow: the two rounds that most likely decide.
        startRounds(i, Stage::kFirstRound, 2, verdicts::stopArgumentMs(own_.referenceOrEstimateMs()));
        return;
    }
    flight.expectedMs = own_.runMs() * projected / own_.projectedMs();
    if (!options_.refMs) {
        // Its checks first: a fault they find stands whatever its time, so
        // only a submission that they pass is timed. Until then its record
        // holds what its probe said.
        takeUntimed(record, outcome, child);
        moveTo(i, Stage::kChecking);
        startExtras(i);
        startMemory(i);
        return;
    }
    moveTo(i, Stage::kFirstRun);
    slots_.push({Step::kFirstRun, i, flight.expectedMs, *options_.refMs});
    // Most that get here pass: their extended checks and memory check fill
    // free slots beside the runs instead of following the last of them.
    startExtras(i);
    startMemory(i);
}

void Pipeline::firstRan(const Task &task, const Child &child) {
    size_t i = *task.submission;
    reports::GradeRecord &record = report_.submissions[i];
    verdicts::Outcome outcome =
        verdicts::againstReference(verdicts::classifyRun(child, task.stopMs), child.out, *options_.refMs);
    takeOutcome(record, outcome, child);
    record.verdictReferenceMs = *options_.refMs;
    if (!verdicts::needsRounds(outcome)) return afterVerdict(i);
    timeOnceChecked(i);
}

void Pipeline::timeOnceChecked(size_t i) {
    InFlight &flight = flight_[i];
    reports::GradeRecord &record = report_.submissions[i];
    bool checking = stages_.of(i) == Stage::kChecking;
    if (flight.extras == Extras::kRunning || flight.memory == Extras::kRunning) {
        if (stages_.of(i) != Stage::kFirstRun) return;
        moveTo(i, Stage::kAwaitingChecks);
        slots_.settle(i);
        return;
    }
    if (faultFound(i)) return afterVerdict(i);
    if (checking) {
        return startRounds(i, Stage::kFirstRound, 1, verdicts::stopArgumentMs(own_.referenceOrEstimateMs()),
                           flight.expectedMs, verdicts::PlanStart::kConfirming);
    }
    int32_t stopMs = verdicts::stopArgumentMs(record.verdictReferenceMs);
    if (record.stoppedEarly) {
        // A stopped run's first two rounds most likely decide.
        startRounds(i, Stage::kRounds, 2, stopMs);
    } else if (record.verdict == verdicts::Verdict::kCorrecta) {
        startRounds(i, Stage::kRounds, 1, stopMs, record.cpuMs.value_or(0), verdicts::PlanStart::kConfirming);
    } else {
        startRounds(i, Stage::kRounds, verdicts::kRounds, stopMs, record.cpuMs.value_or(0));
    }
}

bool Pipeline::faultFound(size_t i) const {
    const reports::GradeRecord &record = report_.submissions[i];
    const InFlight &flight = flight_[i];
    if (flight.memoryCheck) {
        verdicts::Outcome checked = record;
        verdicts::applyMemoryFinding(checked, *flight.memoryCheck);
        verdicts::applyMemoryFailure(checked, *flight.memoryCheck);
        if (checked.verdict != record.verdict) return true;
    }
    return flight.extra && verdicts::withExtra(record, *flight.extra).verdict != record.verdict;
}

void Pipeline::startRounds(size_t i, Stage stage, int first, int32_t stopMs, int64_t expectedMs,
                           verdicts::PlanStart start) {
    InFlight &flight = flight_[i];
    moveTo(i, stage);
    flight.plan.emplace(first, stopMs, start);
    queueRounds(i, flight.plan->next(report_.submissions[i].rounds, own_.referenceOrEstimateMs()), expectedMs);
}

void Pipeline::queueRounds(size_t i, const verdicts::RoundBatch &batch, int64_t expectedMs) {
    // A judged run that stops does so at 1.8 times its argument; the
    // reference beside it ends sooner.
    if (expectedMs == 0) expectedMs = int64_t{batch.stopMs} * 9 / 5;
    int64_t expected = std::max(own_.runMs(), expectedMs);
    flight_[i].roundsLeft = batch.count;
    for (int round = 0; round < batch.count; ++round) slots_.push({Step::kRound, i, expected, batch.stopMs});
}

void Pipeline::roundHalfEnded(const ChildOf &of, Child &child) {
    if (of.side == Side::kOwn) {
        ownRan(child);
        for (size_t member = of.task; member < of.task + of.members; ++member) {
            if (std::optional<Child> judged = otherHalf(started_[member], child)) {
                roundEnded(started_[member], *judged, child);
            }
        }
        return;
    }
    if (std::optional<Child> own = otherHalf(started_[of.task], child)) roundEnded(started_[of.task], child, *own);
}

void Pipeline::roundEnded(const Started &started, const Child &judged, const Child &own) {
    size_t i = *started.task.submission;
    if (stages_.of(i) != Stage::kRoundsDecided) takeRound(i, started, judged, own);
    if (--flight_[i].roundsLeft > 0) return;
    batchEnded(i, judged);
}

void Pipeline::takeRound(size_t i, const Started &started, const Child &judged, const Child &own) {
    InFlight &flight = flight_[i];
    reports::GradeRecord &record = report_.submissions[i];
    verdicts::Outcome outcome;
    verdicts::Round round;
    if (started.cutMs) {
        // Cut: too slow against the reference beside it already.
        outcome.verdict = verdicts::Verdict::kDemasiadoLenta;
        outcome.caseTitle = verdicts::lastTitle(judged.out);
        outcome.diagnostic = verdicts::kTooSlowLine;
        round = {verdicts::printedTimeMs(own.out), *started.cutMs, true};
    } else {
        outcome = verdicts::classifyRun(judged, started.task.stopMs);
        round = verdicts::roundOf(judged.out, own.out);
    }
    // A submission's first round is its first run too.
    if (stages_.of(i) == Stage::kFirstRound) {
        takeOutcome(record, outcome, judged);
        record.overheadPct.reset();
        if (started.cutMs) record.signal.reset();
    }
    if (verdicts::passedChecks(outcome.verdict)) {
        record.rounds.push_back(round);
        flight.slowTitle = outcome.caseTitle.empty() ? verdicts::lastTitle(judged.out) : outcome.caseTitle;
        moveTo(i, flight.plan->decided(record.rounds) ? Stage::kRoundsDecided : Stage::kRounds);
    } else {
        takeOutcome(record, outcome, judged);
        record.rounds.clear();
        moveTo(i, Stage::kRoundsDecided);
    }
}

void Pipeline::roundSkipped(size_t i) {
    if (--flight_[i].roundsLeft == 0) finishRounds(i);
}

void Pipeline::batchEnded(size_t i, const Child &lastJudged) {
    InFlight &flight = flight_[i];
    const std::vector<verdicts::Round> &rounds = report_.submissions[i].rounds;
    if (stages_.of(i) == Stage::kRounds) {
        // A batch against a higher bound is expected to take as long as a
        // judged run that stops; the rest of kRounds, as long as the last
        // judged run took.
        verdicts::RoundBatch batch = flight.plan->next(rounds, own_.referenceOrEstimateMs());
        // A confirming round that did not pass is set aside.
        if (batch.fresh) report_.submissions[i].rounds.clear();
        if (batch.count > 0) return queueRounds(i, batch, batch.again ? 0 : run::cpuMs(lastJudged));
    }
    finishRounds(i);
}

void Pipeline::finishRounds(size_t i) {
    reports::GradeRecord &record = report_.submissions[i];
    if (!record.rounds.empty()) takeRounds(record, flight_[i].slowTitle);
    afterVerdict(i);
}

void Pipeline::afterVerdict(size_t i) {
    moveTo(i, Stage::kJudged);
    reports::GradeRecord &record = report_.submissions[i];
    record.referenceMs = report_.referenceMs;
    if (record.rounds.empty() && record.verdictReferenceMs == 0) record.verdictReferenceMs = report_.referenceMs;
    if (awaitsChecks(i)) {
        moveTo(i, Stage::kAwaitingExtras);
        slots_.settle(i);
        return;
    }
    finish(i);
}

bool Pipeline::awaitsChecks(size_t i) {
    const reports::GradeRecord &record = report_.submissions[i];
    // A too-slow one too, however far its probe put it: they may find it
    // wrong, which stands whatever its time, and they measure its growth.
    bool passed = verdicts::passedChecks(record.verdict);
    if (passed) startExtras(i);
    bool waits = passed && flight_[i].extras == Extras::kRunning;
    if (verdicts::memoryCheckApplies(record)) {
        startMemory(i);
        waits = waits || flight_[i].memory != Extras::kEnded;
    }
    return waits;
}

void Pipeline::checkEnded(size_t i) {
    Stage stage = stages_.of(i);
    if (stage == Stage::kAwaitingExtras && !awaitsChecks(i)) finish(i);
    if (stage == Stage::kChecking || stage == Stage::kAwaitingChecks) timeOnceChecked(i);
}

void Pipeline::queueCheck(size_t i, Step step, int64_t expectedMs) {
    Stage stage = stages_.of(i);
    slots_.push({step, i, expectedMs, 0, stage == Stage::kAwaitingExtras || stage == Stage::kAwaitingChecks});
}

void Pipeline::startMemory(size_t i) {
    if (flight_[i].memory != Extras::kNotStarted) return;
    flight_[i].memory = Extras::kRunning;
    queueCheck(i, Step::kMemoryBuild, 0);
}

void Pipeline::memoryBuilt(size_t i, const Child &child, const std::string &program) {
    if (stages_.of(i) == Stage::kFinished) return;
    if (child.status == 0) {
        flight_[i].memoryProgram = program;
        queueCheck(i, Step::kMemoryRun, kMemoryExpectedMs);
        return;
    }
    flight_[i].memory = Extras::kEnded;
    checkEnded(i);
}

void Pipeline::memoryRan(size_t i, const Child &child) {
    if (stages_.of(i) == Stage::kFinished) return;
    flight_[i].memoryCheck = verdicts::memoryCheckOf(child, submissions_[i].file.filename().string());
    flight_[i].memory = Extras::kEnded;
    checkEnded(i);
}

void Pipeline::startExtras(size_t i) {
    if (flight_[i].extras != Extras::kNotStarted) return;
    flight_[i].extras = Extras::kRunning;
    queueCheck(i, Step::kExtraBuild, 0);
}

void Pipeline::extraBuilt(size_t i, const Child &child, const std::string &judge) {
    if (stages_.of(i) == Stage::kFinished) return;
    if (child.status != 0) return extrasEnded(i);
    flight_[i].extraJudge = judge;
    queueCheck(i, Step::kExtraRun, kExtraExpectedMs);
}

void Pipeline::extraRan(size_t i, const Child &child) {
    if (stages_.of(i) == Stage::kFinished) return;
    flight_[i].extra = verdicts::classifyExtra(child);
    extrasEnded(i);
}

void Pipeline::extrasEnded(size_t i) {
    flight_[i].extras = Extras::kEnded;
    checkEnded(i);
}

void Pipeline::finish(size_t i) {
    reports::GradeRecord &record = report_.submissions[i];
    InFlight &flight = flight_[i];
    if (flight.memoryCheck) verdicts::applyMemoryFinding(record, *flight.memoryCheck);
    if (verdicts::passedChecks(record.verdict) && flight.extra) {
        record.extraVerdict = flight.extra->verdict;
        record.extraDiagnostic = flight.extra->diagnostic;
        record.linkRatio = flight.extra->linkRatio;
        record.growthExponent = flight.extra->growthExponent;
        static_cast<verdicts::Outcome &>(record) = verdicts::withExtra(record, *flight.extra);
    }
    if (flight.memoryCheck) verdicts::applyMemoryFailure(record, *flight.memoryCheck);
    moveTo(i, Stage::kFinished);
    slots_.dropChecks(i);
    for (const std::string &folder : flight.folders) {
        if (--holders_[folder] == 0) retire(folder);
    }
    flight.folders.clear();
    finished_(i, *this);
}

void Pipeline::hold(size_t i, const std::string &program) {
    std::string folder = fs::path(program).parent_path().string();
    if (stages_.of(i) == Stage::kFinished) {
        if (holders_[folder] == 0) retire(folder);
        return;
    }
    ++holders_[folder];
    flight_[i].folders.push_back(folder);
}

void Pipeline::retire(const std::string &folder) {
    // A submission whose bytes are the project's own solution's shares its
    // judge's folder.
    if (folder == fs::path(ownJudge_).parent_path().string()) return;
    // Aside first, at once: a later build of the same bytes installs anew
    // rather than find a folder on its way out.
    std::string aside = folder + ".retirado" + std::to_string(retired_++);
    if (std::rename(folder.c_str(), aside.c_str()) == 0) run::removeInBackground(aside);
}

void Pipeline::cut(const run::Running &running) {
    for (const auto &[tag, child] : running) {
        Started &started = started_[children_[tag].task];
        if (children_[tag].side != Side::kJudged || !started.firstHalf) continue;
        int64_t cpuMs = run::runningCpuMs(*child);
        int64_t checksMs = flight_[*started.task.submission].checksMs;
        int32_t refMs = verdicts::printedTimeMs(started.firstHalf->out);
        if (started.firstHalf->status == 0 && verdicts::cutDecides(cpuMs, checksMs, refMs)) {
            started.cutMs = static_cast<int32_t>(std::min<int64_t>(cpuMs - checksMs, INT32_MAX));
            run::killChild(*child);
        }
    }
}

void Pipeline::endUnread(const run::Running &running) {
    for (const auto &[tag, child] : running) {
        const Task &task = taskOf(tag);
        if (isCheckStep(task.step) && stages_.of(*task.submission) == Stage::kFinished) run::killChild(*child);
    }
}

}  // namespace grading
