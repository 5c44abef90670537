#include "grading/grade.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "grading/grading_id.h"
#include "grading/submissions.h"
#include "reports/compile_log.h"
#include "reports/identity.h"
#include "reports/merge.h"
#include "run/files.h"
#include "run/process.h"
#include "run/queue.h"
#include "verdicts/classify.h"
#include "verdicts/forgery.h"
#include "verdicts/jobs.h"
#include "verdicts/judge_output.h"
#include "verdicts/rounds.h"

namespace grading {
namespace {

namespace fs = std::filesystem;

using run::Child;
using run::Job;

// The extended checks take a second or two for a linear solution and some
// twenty for a quadratic one.
constexpr int64_t kExtraSeconds = 120;

// Returns the line of a compile log that says what failed: the compiler's
// first error, or the linker's line that names the symbol it refused.
std::string firstErrorLine(const std::string &log) {
    std::istringstream lines(log);
    std::string line, first;
    while (std::getline(lines, line)) {
        if (line.find("error") != std::string::npos || line.find("multiple definition of") != std::string::npos ||
            line.find("undefined reference to") != std::string::npos) {
            return line;
        }
        if (first.empty()) first = line;
    }
    return first;
}

std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

// Returns what names this machine: its machine id, or its host name.
std::string machineId() {
    std::string id = firstLine(run::readFile("/etc/machine-id"));
    return id.empty() ? hostName() : id;
}

// Returns the SHA-256 of bytes in hexadecimal.
std::string sha256Hex(const std::string &bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += "0123456789abcdef"[digest[i] >> 4];
        hex += "0123456789abcdef"[digest[i] & 15];
    }
    return hex;
}

// Returns, for each submission with a file, where its result is kept: under
// the hash of its own bytes, the judge's build and the machine; "" everywhere
// without a cache folder, and for a file that cannot be read, whose record
// then says so.
std::vector<std::string> cacheFiles(const GradeOptions &options, const std::vector<Submission> &submissions,
                                    const std::string &judgeBuild, const std::string &machine,
                                    std::vector<GradeRecord> &records) {
    std::vector<std::string> files(submissions.size());
    if (options.cacheDir.empty()) return files;
    for (size_t i = 0; i < submissions.size(); ++i) {
        if (submissions[i].file.empty()) continue;
        std::string bytes;
        if (!run::readFile(submissions[i].file.string(), bytes)) {
            records[i].warnings.push_back("no se guarda el resultado: no se puede leer el archivo");
            continue;
        }
        files[i] = options.cacheDir + "/" + sha256Hex(bytes) + "-" + judgeBuild + "-" + machine + ".json";
    }
    return files;
}

// What a step of the pipeline does; up to kExtraBuild, its order is the
// priority of the steps.
enum class Step {
    kOwnCompile,
    kOwnProbe,
    kCompile,
    kSymbols,
    kProbe,
    kReference,
    kExtraBuild,
    kFirstRun,
    kRound,
    kExtraRun
};

// Returns whether step is part of the extended checks.
bool isExtraStep(Step step) { return step == Step::kExtraBuild || step == Step::kExtraRun; }

// The runs of the reference: a third of the slots, at least three, so that
// the other slots start the first runs beside them.
int referenceRunsFor(int jobs) { return std::max(3, jobs / 3); }

/*
 * A step waiting for its slots: a round takes two (the judged run and the
 * project's own, started together), every other step one. expectedMs is how
 * long it is expected to run, for the longest first; stopMs is the judged
 * run's argument of a first run or a round.
 */
struct Task {
    Step step;
    size_t submission;  // its index, unused for the project's own steps
    int64_t expectedMs;
    int32_t stopMs = 0;
};

// Returns whether a should start before b: the project's own compile and
// probe, the compiles, the probes and the reference's runs (short, or they
// unblock the rest) first, then the longest runs.
bool startsBefore(const Task &a, const Task &b) {
    bool aRun = a.step >= Step::kFirstRun, bRun = b.step >= Step::kFirstRun;
    if (!aRun || !bRun) return aRun != bRun ? !aRun : a.step < b.step;
    return a.expectedMs > b.expectedMs;
}

// What a submission still waits for in the pipeline.
struct InFlight {
    std::string judge;                        // its judge, once compiled
    std::vector<verdicts::Finding> findings;  // what its object calls and defines that it may not
    bool far = false;                         // its probe sent it to rounds without a single run
    int64_t checksMs = 0;                     // the most CPU time its runs take outside the benchmark
    int roundsWaiting = 0;                    // rounds queued or running
    int roundsLater = 0;                      // rounds to queue if those do not decide
    std::string slowTitle;                    // the case a round's judged run reached
    bool decided = false;                     // a round gave a class that ends the rounds
    bool extrasStarted = false;               // its extended checks are queued, running or ended
    bool extrasEnded = false;
    std::optional<verdicts::ExtraOutcome> extra;  // what they said, unless their build failed
    bool awaitingExtras = false;                  // it passed, and its report waits for them
    bool finished = false;                        // its record is done and kept
};

// Fills record with what a judge run of its class says.
void takeOutcome(GradeRecord &record, const verdicts::Outcome &outcome, const Child &child) {
    record.verdict = outcome.verdict;
    record.overheadPct = outcome.overheadPct;
    record.timeMs = outcome.timeMs;
    record.cpuMs = run::cpuMs(child);
    record.wallMs = child.wallMs;
    record.status = child.signal == 0 ? std::optional<int64_t>(child.status) : std::nullopt;
    record.signal = child.signal != 0 ? std::optional<int64_t>(child.signal) : std::nullopt;
    record.limit = outcome.limit;
    record.caseTitle = outcome.caseTitle;
    record.diagnostic = outcome.diagnostic;
    record.extraLines = outcome.extraLines;
    record.extraOutput = outcome.extraOutput;
    record.extraStderr = outcome.extraStderr;
    record.stoppedEarly = verdicts::wasStopped(child.out);
}

// Gives record the verdict of its rounds.
void takeRounds(GradeRecord &record, const std::string &slowTitle) {
    verdicts::RoundsVerdict verdict = verdicts::combineRounds(record.rounds);
    record.firstOverheadPct = record.overheadPct;
    record.overheadPct = verdict.overheadPct;
    record.timeMs = verdict.least.solutionMs;
    record.verdictReferenceMs = verdict.least.refMs;
    record.stoppedEarly = verdict.least.stopped;
    record.verdict = verdict.tooSlow ? "demasiado_lenta" : "correcta";
    record.diagnostic = verdict.tooSlow ? verdicts::kTooSlowLine : "";
    record.caseTitle = verdict.tooSlow ? slowTitle : "";
}

/*
 * One grading's pipeline: every step of every pending submission in one
 * queue, so that a submission's next step is queued as soon as its previous
 * one ends and no slot waits for a phase to end. Each submission's record is
 * done (and kept) as soon as its last step ends.
 */
class Pipeline {
  public:
    Pipeline(const GradeOptions &options, const std::string &tempRoot, const std::vector<Submission> &submissions,
             GradeReport &report, const std::function<void(size_t, const Pipeline &)> &finished)
        : options_(options),
          tempRoot_(tempRoot),
          judges_(tempRoot + "/judges"),
          submissions_(submissions),
          report_(report),
          finished_(finished),
          flight_(submissions.size()),
          judgeSymbols_(verdicts::readJudgeSymbols(options.kit, tempRoot)) {}

    // Runs every step of the pending submissions to its end.
    void run(const std::vector<size_t> &pending) {
        queue_.push_back({Step::kOwnCompile, 0, 0});
        for (size_t i : pending) queue_.push_back({Step::kCompile, i, 0});
        if (options_.refMs) {
            report_.referenceMs = *options_.refMs;
            ownCpuMs_ = *options_.refMs;
        } else {
            referenceRuns_ = referenceRunsFor(options_.jobs);
            report_.referenceRuns = referenceRuns_;
        }
        options_.announce("Calificando " + std::to_string(pending.size()) +
                          " entregas: compilacion, referencia, ejecuciones, rondas y pruebas extendidas en "
                          "una sola cola de " +
                          std::to_string(options_.jobs));
        run::runQueue(
            options_.jobs, tempRoot_, [&](int free) { return take(free); },
            [&](size_t tag, Child &child) { done(tag, child); },
            [&](const run::Running &running) {
                cut(running);
                endUnread(running);
            });
    }

    // Returns the seconds that the queued steps and the submissions not yet
    // at their first run are expected to take on the slots.
    int64_t secondsLeft() const {
        int64_t ms = 0;
        for (const Task &task : queue_) {
            ms += task.expectedMs * (task.step == Step::kRound ? 2 : 1);
            // A compile or a probe is short, but a first run follows it.
            if (task.step == Step::kCompile || task.step == Step::kSymbols || task.step == Step::kProbe) ms += runMs();
        }
        ms += static_cast<int64_t>(waitingProbe_.size()) * runMs();
        return (ms + runningMs_) / options_.jobs / 1000;
    }

    // Returns how many children run now.
    int running() const { return running_; }

  private:
    int64_t runMs() const { return ownCpuMs_ > 0 ? ownCpuMs_ : 5000; }

    std::vector<run::TaggedJob> take(int free) {
        std::vector<run::TaggedJob> started;
        while (free > 0 && !queue_.empty()) {
            auto best = std::min_element(queue_.begin(), queue_.end(), startsBefore);
            // A round waits for two free slots, so that its runs see the same
            // load; at -j 1 it takes the one slot and runs both.
            int width = best->step == Step::kRound ? 2 : 1;
            if (width > free && free < options_.jobs) break;
            Task task = *best;
            queue_.erase(best);
            if (task.step == Step::kRound && flight_[task.submission].decided) {
                if (--flight_[task.submission].roundsWaiting == 0) finishRounds(task.submission);
                continue;
            }
            std::vector<Job> jobs = jobsOf(task);
            tasks_.push_back(task);
            for (size_t side = 0; side < jobs.size(); ++side)
                started.push_back({(tasks_.size() - 1) * 2 + side, jobs[side]});
            free -= width;
            running_ += width;
            runningMs_ += task.expectedMs * width;
        }
        return started;
    }

    std::vector<Job> jobsOf(const Task &task) const {
        const Submission *submission = task.step < Step::kCompile ? nullptr : &submissions_[task.submission];
        switch (task.step) {
            case Step::kOwnCompile:
                return {verdicts::compileJob(options_.kit, options_.ownSolution, false, options_.isolation)};
            case Step::kOwnProbe:
                return {verdicts::probeJob(ownJudge_, verdicts::judgeLimits(0, 3600), options_.isolation)};
            case Step::kReference:
                return {verdicts::judgeJob(ownJudge_, {}, verdicts::judgeLimits(0, 3600), options_.isolation)};
            case Step::kCompile:
                return {verdicts::compileJob(options_.kit, submission->file.string(), false, options_.isolation)};
            case Step::kSymbols:
                return {verdicts::symbolsJob(fs::path(flight_[task.submission].judge).parent_path() / "solucion.o")};
            case Step::kExtraBuild:
                return {verdicts::compileJob(options_.kit, submission->file.string(), true, options_.isolation)};
            case Step::kProbe:
                return {verdicts::probeJob(flight_[task.submission].judge,
                                           verdicts::judgeLimits(referenceOrEstimateMs(), options_.wallSeconds),
                                           options_.isolation)};
            case Step::kFirstRun:
                return {verdicts::judgeJob(flight_[task.submission].judge, {std::to_string(task.stopMs)},
                                           verdicts::judgeLimits(task.stopMs, options_.wallSeconds),
                                           options_.isolation)};
            case Step::kRound:
                return verdicts::roundJobs(flight_[task.submission].judge, ownJudge_, referenceOrEstimateMs(),
                                           task.stopMs, options_.wallSeconds, options_.isolation);
            case Step::kExtraRun:
                return {verdicts::judgeJob(extraOf_.at(task.submission), {}, verdicts::judgeLimits(0, kExtraSeconds),
                                           options_.isolation)};
        }
        return {};
    }

    void done(size_t tag, Child &child) {
        const Task task = tasks_[tag / 2];
        --running_;
        runningMs_ -= task.expectedMs;
        // A compile that ended well built a judge: it goes into the folder of
        // judges, out of the compile's own.
        bool built = child.status == 0 && !child.collected.empty();
        std::string path = built ? verdicts::installJudge(child, judges_) : "";
        GradeRecord &record = report_.submissions[task.submission];
        InFlight &flight = flight_[task.submission];
        switch (task.step) {
            case Step::kOwnCompile:
                if (child.status != 0) throw GradeError("la solucion del proyecto no compila: " + child.err);
                ownJudge_ = path;
                queue_.push_back({Step::kOwnProbe, 0, 0});
                for (int i = 0; i < referenceRuns_; ++i) queue_.push_back({Step::kReference, 0, runMs()});
                break;
            case Step::kOwnProbe:
                ownProjectedMs_ = verdicts::projectedMs(child.out);
                if (!verdicts::wasStopped(child.out) || ownProjectedMs_ <= 0) {
                    throw GradeError("la solucion del proyecto no paso el juez");
                }
                for (size_t i : waitingProbe_) queue_.push_back({Step::kProbe, i, 0});
                waitingProbe_.clear();
                if (ownCpuMs_ > 0) referenceReady();
                break;
            case Step::kReference:
                if (child.status != 0) throw GradeError("la solucion del proyecto no paso el juez");
                if (ownCpuMs_ > 0) break;
                referenceTimes_.push_back(verdicts::printedTimeMs(child.out));
                referenceCpu_.push_back(static_cast<int32_t>(run::cpuMs(child)));
                // The runs that end last need not be waited for.
                if (std::optional<int32_t> median = medianSoFar(referenceTimes_, referenceRuns_)) {
                    report_.referenceMs = *median;
                    ownCpuMs_ = *medianSoFar(referenceCpu_, referenceRuns_);
                    referenceReady();
                }
                break;
            case Step::kCompile:
                if (child.status == 0) {
                    flight.judge = path;
                    queue_.push_back({Step::kSymbols, task.submission, 0});
                    break;
                }
                record.verdict = "no_compila";
                record.compileLog =
                    relativeCompileLog(child.err, submissions_[task.submission].file.parent_path().string());
                record.limit = child.limit;
                record.diagnostic = child.limit.empty() ? firstErrorLine(record.compileLog)
                                                        : "limite de " + child.limit + " al compilar";
                finish(task.submission);
                break;
            case Step::kSymbols:
                flight.findings =
                    verdicts::findingsOf(child.out, submissions_[task.submission].file.string(), judgeSymbols_);
                if (ownProjectedMs_ > 0) {
                    queue_.push_back({Step::kProbe, task.submission, 0});
                } else {
                    waitingProbe_.push_back(task.submission);
                }
                break;
            case Step::kProbe:
                probeDone(task.submission, child);
                break;
            case Step::kFirstRun:
                if (ownCpuMs_ > 0) {
                    firstRunDone(tag / 2, child);
                } else {
                    heldFirstRuns_.emplace_back(tag / 2, child);
                }
                break;
            case Step::kRound: {
                auto half = halfRounds_.find(tag / 2);
                if (half == halfRounds_.end()) {
                    halfRounds_[tag / 2] = child;
                    break;
                }
                Child other = std::move(half->second);
                halfRounds_.erase(half);
                if (tag % 2 == 0) {
                    roundDone(tag / 2, child, other);
                } else {
                    roundDone(tag / 2, other, child);
                }
                break;
            }
            case Step::kExtraBuild:
                if (flight.finished) break;
                if (child.status != 0) {
                    extrasEnded(task.submission);
                    break;
                }
                extraOf_[task.submission] = path;
                queue_.push_back({Step::kExtraRun, task.submission, kExtraExpectedMs});
                break;
            case Step::kExtraRun:
                if (flight.finished) break;
                flight.extra = verdicts::classifyExtra(verdicts::recordOf(child));
                extrasEnded(task.submission);
                break;
        }
    }

    // Returns the class's reference once known; before, twice what the
    // project's own probe projected (which falls short of a whole run): the
    // argument and limits of the runs that start before it is known, which
    // are judged against it once it is.
    int32_t referenceOrEstimateMs() const {
        if (report_.referenceMs > 0) return report_.referenceMs;
        return static_cast<int32_t>(std::min<int64_t>(2 * ownProjectedMs_, INT32_MAX));
    }

    // Judges the first runs and ends the submissions that waited for the
    // class's reference, once it and the project's own probe are known.
    void referenceReady() {
        if (ownProjectedMs_ == 0) return;
        std::string warning = verdicts::limitWarning(options_.wallSeconds, ownCpuMs_);
        if (!warning.empty()) options_.announce(warning);
        std::vector<std::pair<size_t, Child>> held;
        held.swap(heldFirstRuns_);
        for (const auto &[index, child] : held) firstRunDone(index, child);
        std::vector<size_t> settled;
        settled.swap(waitingReference_);
        for (size_t i : settled) afterVerdict(i);
    }

    // A probe that failed a check, crashed, hit a limit or was forged ends
    // its submission; any other goes on to its single run, longest first, or
    // when far, to rounds at once.
    void probeDone(size_t i, const Child &child) {
        GradeRecord &record = report_.submissions[i];
        verdicts::Outcome outcome = verdicts::classifyRun(verdicts::recordOf(child), verdicts::kProbeArgMs);
        verdicts::flagFindings(outcome, flight_[i].findings);
        for (const std::string &warning : verdicts::findingWarnings(flight_[i].findings)) {
            record.warnings.push_back(warning);
        }
        if (outcome.verdict != "correcta" && outcome.verdict != "demasiado_lenta") {
            // Its benchmark's time, if it got there, was only the probe's.
            takeOutcome(record, outcome, child);
            record.timeMs.reset();
            record.overheadPct.reset();
            record.stoppedEarly = false;
            afterVerdict(i);
            return;
        }
        flight_[i].checksMs = verdicts::checksAllowanceMs(run::cpuMs(child), verdicts::printedTimeMs(child.out));
        int64_t projected = verdicts::projectedMs(child.out);
        if (verdicts::isFar(projected, ownProjectedMs_)) {
            flight_[i].far = true;
            startRounds(i, 1, verdicts::stopArgumentMs(referenceOrEstimateMs()));
        } else {
            // Before the class's reference is known, against its estimate:
            // the run is judged against the reference once known.
            queue_.push_back({Step::kFirstRun, i, runMs() * projected / ownProjectedMs_, referenceOrEstimateMs()});
            // Most that get here pass: their extended checks fill free slots
            // beside the runs instead of following the last of them.
            startExtras(i);
        }
    }

    void firstRunDone(size_t index, const Child &child) {
        size_t i = tasks_[index].submission;
        GradeRecord &record = report_.submissions[i];
        verdicts::Outcome outcome = verdicts::againstReference(
            verdicts::classifyRun(verdicts::recordOf(child), tasks_[index].stopMs), child.out, report_.referenceMs);
        takeOutcome(record, outcome, child);
        if (!verdicts::needsRounds(outcome)) {
            afterVerdict(i);
        } else if (record.stoppedEarly) {
            // A stopped run's first round most likely decides alone.
            startRounds(i, 1, verdicts::stopArgumentMs(report_.referenceMs));
        } else {
            startRounds(i, verdicts::kRounds, verdicts::stopArgumentMs(report_.referenceMs), run::cpuMs(child));
        }
    }

    // Queues count rounds of submission i with the judged argument stopMs,
    // expected to take expectedMs (by default, as long as a judged run that
    // stops), and plans the rest of kRounds for when they do not decide.
    void startRounds(size_t i, int count, int32_t stopMs, int64_t expectedMs = 0) {
        flight_[i].roundsWaiting = count;
        flight_[i].roundsLater = verdicts::kRounds - count;
        queueRounds(i, count, stopMs, expectedMs);
    }

    void queueRounds(size_t i, int count, int32_t stopMs, int64_t expectedMs = 0) {
        // A judged run that stops does so at 1.8 times its argument; the
        // reference beside it ends sooner.
        if (expectedMs == 0) expectedMs = int64_t{stopMs} * 9 / 5;
        int64_t expected = std::max(runMs(), expectedMs);
        for (int round = 0; round < count; ++round) queue_.push_back({Step::kRound, i, expected, stopMs});
    }

    // Ends the extended checks of submissions already done: nothing reads them.
    void endUnread(const run::Running &running) {
        for (const auto &[tag, child] : running) {
            const Task &task = tasks_[tag / 2];
            if (isExtraStep(task.step) && flight_[task.submission].finished) run::killChild(*child);
        }
    }

    // Cuts each round's judged run whose bound already decides against the
    // reference run beside it, once that one has ended.
    void cut(const run::Running &running) {
        for (const auto &[tag, child] : running) {
            auto own = halfRounds_.find(tag / 2);
            if (tag % 2 != 0 || tasks_[tag / 2].step != Step::kRound || own == halfRounds_.end()) continue;
            int64_t cpuMs = run::runningCpuMs(*child);
            int64_t checksMs = flight_[tasks_[tag / 2].submission].checksMs;
            int32_t refMs = verdicts::printedTimeMs(own->second.out);
            if (own->second.status == 0 && verdicts::cutDecides(cpuMs, checksMs, refMs)) {
                cutMs_[tag / 2] = static_cast<int32_t>(std::min<int64_t>(cpuMs - checksMs, INT32_MAX));
                run::killChild(*child);
            }
        }
    }

    void roundDone(size_t index, const Child &judged, const Child &own) {
        const Task &task = tasks_[index];
        size_t i = task.submission;
        InFlight &flight = flight_[i];
        GradeRecord &record = report_.submissions[i];
        if (own.status != 0) throw GradeError("la solucion del proyecto no paso el juez");
        auto cutAt = cutMs_.find(index);
        if (!flight.decided) {
            verdicts::Outcome outcome;
            verdicts::Round round;
            if (cutAt != cutMs_.end()) {
                // Cut: too slow against the reference beside it already.
                outcome.verdict = "demasiado_lenta";
                outcome.caseTitle = verdicts::lastTitle(judged.out);
                outcome.diagnostic = verdicts::kTooSlowLine;
                round = {verdicts::printedTimeMs(own.out), cutAt->second, true};
            } else {
                outcome = verdicts::classifyRun(verdicts::recordOf(judged), task.stopMs);
                round = verdicts::roundOf(judged.out, own.out);
            }
            // A far submission's first round is its first run too.
            if (flight.far && record.verdict.empty()) {
                takeOutcome(record, outcome, judged);
                record.overheadPct.reset();
                if (cutAt != cutMs_.end()) record.signal.reset();
            }
            if (outcome.verdict == "correcta" || outcome.verdict == "demasiado_lenta") {
                record.rounds.push_back(round);
                flight.slowTitle = outcome.caseTitle.empty() ? verdicts::lastTitle(judged.out) : outcome.caseTitle;
                flight.decided = verdicts::roundsDecided(record.rounds);
            } else {
                // Like make judge: a round that fails otherwise gives its class.
                takeOutcome(record, outcome, judged);
                record.rounds.clear();
                flight.decided = true;
            }
        }
        if (--flight.roundsWaiting > 0) return;
        if (!flight.decided && verdicts::stoppedShort(record.rounds) &&
            static_cast<int>(record.rounds.size()) < verdicts::kMaxRounds) {
            // A stop short of deciding: once more, against a higher bound.
            flight.roundsWaiting = 1;
            queueRounds(i, 1, verdicts::nextStopArgumentMs(referenceOrEstimateMs(), record.rounds));
        } else if (!flight.decided && flight.roundsLater > 0) {
            flight.roundsWaiting = flight.roundsLater;
            queueRounds(i, flight.roundsLater, verdicts::stopArgumentMs(referenceOrEstimateMs()), run::cpuMs(judged));
            flight.roundsLater = 0;
        } else {
            finishRounds(i);
        }
    }

    void finishRounds(size_t i) {
        GradeRecord &record = report_.submissions[i];
        if (!record.rounds.empty()) takeRounds(record, flight_[i].slowTitle);
        afterVerdict(i);
    }

    // Ends a judged submission once the class's reference that its report
    // names is known, and, when it passed, its extended checks have ended.
    void afterVerdict(size_t i) {
        GradeRecord &record = report_.submissions[i];
        if (ownCpuMs_ == 0) {
            waitingReference_.push_back(i);
            return;
        }
        record.referenceMs = report_.referenceMs;
        if (record.rounds.empty()) record.verdictReferenceMs = report_.referenceMs;
        if (record.verdict == "correcta") {
            startExtras(i);
            if (!flight_[i].extrasEnded) {
                flight_[i].awaitingExtras = true;
                return;
            }
        }
        finish(i);
    }

    // Queues the extended checks of submission i, once.
    void startExtras(size_t i) {
        if (flight_[i].extrasStarted) return;
        flight_[i].extrasStarted = true;
        queue_.push_back({Step::kExtraBuild, i, 0});
    }

    void extrasEnded(size_t i) {
        flight_[i].extrasEnded = true;
        if (flight_[i].awaitingExtras) finish(i);
    }

    // Keeps submission i's record. Its extended checks count only when it
    // passed; any still queued are dropped, and any running are ended.
    void finish(size_t i) {
        GradeRecord &record = report_.submissions[i];
        InFlight &flight = flight_[i];
        if (record.verdict == "correcta" && flight.extra) {
            record.extraVerdict = flight.extra->verdict;
            record.extraDiagnostic = flight.extra->diagnostic;
            record.linkRatio = flight.extra->linkRatio;
            record.growthExponent = flight.extra->growthExponent;
        }
        flight.finished = true;
        queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                    [i](const Task &task) { return task.submission == i && isExtraStep(task.step); }),
                     queue_.end());
        finished_(i, *this);
    }

    // A linear solution's extended checks take a second or two.
    static constexpr int64_t kExtraExpectedMs = 2000;

    const GradeOptions &options_;
    const std::string tempRoot_, judges_;
    const std::vector<Submission> &submissions_;
    GradeReport &report_;
    std::function<void(size_t, const Pipeline &)> finished_;
    std::vector<InFlight> flight_;
    std::vector<Task> queue_;                // steps waiting for slots
    std::vector<Task> tasks_;                // every step started, by tag / 2
    std::map<size_t, Child> halfRounds_;     // a round's run that ended first, by tag / 2
    std::map<size_t, int32_t> cutMs_;        // a cut judged run's bound on its benchmark time, by tag / 2
    std::map<size_t, std::string> extraOf_;  // the extended checks' program of each submission
    std::string ownJudge_;
    verdicts::JudgeSymbols judgeSymbols_;  // what the judge's own code calls and defines
    int referenceRuns_ = 0;
    std::vector<int32_t> referenceTimes_, referenceCpu_;
    int64_t ownCpuMs_ = 0;                                 // a judge run of the project's own solution, once known
    int64_t ownProjectedMs_ = 0;                           // what the project's own probe projected, once known
    std::vector<size_t> waitingProbe_;                     // read submissions waiting for the project's own probe
    std::vector<std::pair<size_t, Child>> heldFirstRuns_;  // first runs ended before the reference, by tag / 2
    std::vector<size_t> waitingReference_;                 // judged ones whose report waits for the class's reference
    int running_ = 0;
    int64_t runningMs_ = 0;
};

}  // namespace

std::optional<int32_t> medianSoFar(std::vector<int32_t> times, int runs) {
    size_t middle = static_cast<size_t>(std::max(runs, 1) - 1) / 2;
    if (times.size() <= middle) return std::nullopt;
    std::sort(times.begin(), times.end());
    return times[middle];
}

bool inShard(const std::string &name, int index, int count) {
    return static_cast<int>(stableHash(name) % static_cast<uint64_t>(count)) == index - 1;
}

std::string gradingIdentity(const std::string &kit, const std::string &tempRoot) {
    std::string judge = firstLine(run::runOne({{kit, "--build"}, run::kToolLimits}, tempRoot).out);
    std::string compilers = run::runOne({{kit, "--compilers"}, run::kToolLimits}, tempRoot).out;
    return "calificacion " + gradingBuild(judge) + "\njuez " + judge + "\nreglas " + graderRules() + "\n" + compilers;
}

GradeReport gradeFolder(const GradeOptions &options, const std::string &tempRoot, const Progress &progress) {
    std::vector<Submission> submissions, all = findSubmissions(options.dir);
    GradeReport report;
    report.listing = listingHash(all);
    report.shardCount = options.shardCount;
    report.shards = {options.shardIndex};
    for (Submission &submission : all) {
        if (inShard(submission.name, options.shardIndex, options.shardCount)) {
            submissions.push_back(std::move(submission));
        }
    }
    report.jobs = options.jobs;
    report.isolated = options.isolation != run::Isolation::kNone;
    report.judgeBuild =
        gradingBuild(firstLine(run::runOne({{options.kit, "--build"}, run::kToolLimits}, tempRoot).out));
    report.gradedAt = utcTimestamp(std::time(nullptr));
    report.host = hostName();
    std::string machine = machineId();
    report.submissions.resize(submissions.size());
    std::vector<std::string> cacheFile =
        cacheFiles(options, submissions, report.judgeBuild, machine, report.submissions);
    int total = static_cast<int>(submissions.size());
    int finished = 0;
    std::vector<size_t> pending;
    for (size_t i = 0; i < submissions.size(); ++i) {
        GradeRecord &record = report.submissions[i];
        record.name = submissions[i].name;
        identifyRecord(record);
        if (submissions[i].file.empty()) {
            record.verdict = "sin_solucion";
            record.diagnostic = submissions[i].reason;
        } else if (!options.fresh && !cacheFile[i].empty() && fs::exists(cacheFile[i])) {
            record = fromJson(run::readFile(cacheFile[i])).submissions.at(0);
            record.name = submissions[i].name;
            capRecord(record);
            identifyRecord(record);
            progress({++finished, total, 0, 0}, &record, true);
            continue;
        } else {
            pending.push_back(i);
            continue;
        }
        progress({++finished, total, 0, 0}, &record, false);
    }
    // Each result is kept as soon as it is done, so that an interrupted
    // grading resumes where it ended.
    auto keep = [&](size_t i) {
        GradeRecord &record = report.submissions[i];
        capRecord(record);
        record.machine = machine;
        record.judgedAt = utcTimestamp(std::time(nullptr));
        if (!cacheFile[i].empty()) {
            GradeReport one;
            one.judgeBuild = report.judgeBuild;
            one.submissions.push_back(record);
            std::error_code ignored;
            fs::create_directories(options.cacheDir, ignored);
            if (!run::writeWhole(cacheFile[i], toJson(one))) {
                throw GradeError("no se puede guardar el resultado en " + cacheFile[i]);
            }
        }
    };
    if (!pending.empty()) {
        Pipeline pipeline(options, tempRoot, submissions, report, [&](size_t i, const Pipeline &state) {
            keep(i);
            progress({++finished, total, state.running(), state.secondsLeft()}, &report.submissions[i], false);
        });
        try {
            pipeline.run(pending);
        } catch (const run::Interrupted &) {
            throw;
        } catch (const std::runtime_error &) {
            if (fs::is_directory(tempRoot)) throw;
            throw GradeError("la carpeta temporal " + tempRoot +
                             " desaparecio durante la calificacion: lo ya calificado quedo guardado");
        }
    }
    report.referenceMs = commonReference(report.submissions);
    return report;
}

}  // namespace grading
