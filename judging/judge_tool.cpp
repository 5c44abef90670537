#include "judging/judge_tool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "harness/judge_lines.h"
#include "judging/measurement.h"
#include "run/files.h"
#include "run/guard.h"
#include "run/parse.h"
#include "run/printable.h"
#include "run/process.h"
#include "run/queue.h"
#include "run/sandbox_check.h"
#include "verdicts/classify.h"
#include "verdicts/forgery.h"
#include "verdicts/jobs.h"
#include "verdicts/judge_output.h"
#include "verdicts/kit.h"
#include "verdicts/memory_check.h"
#include "verdicts/rounds.h"

namespace judging {
namespace {

using run::Child;

using verdicts::kRounds;

// The project's own solution never loops: only a broken machine meets this.
constexpr int64_t kReferenceSeconds = 3600;

// Ends with systemErrorLine for path and errno.
[[noreturn]] void endOnSystemError(const std::string &path) {
    std::fprintf(stderr, "%s\n", judging::systemErrorLine(path, errno).c_str());
    throw Ended{1};
}

// Writes content to path whole (run::writeWhole), or ends with the
// system's reason.
void writeWhole(const std::string &path, const std::string &content) {
    if (!run::writeWhole(path, content)) endOnSystemError(path);
}

// Prints what a run wrote, its standard output first, as the judge does.
void printRun(const std::string &out, const Child &run) {
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    std::fputs(run.err.c_str(), stderr);
}

// Prints what the solution of a checked run wrote itself, apart from the
// judge's lines: its standard output's on standard output, its standard
// error's on standard error.
void printOwnOutput(const Child &run) {
    std::fflush(stdout);
    for (const std::string &line : ownOutputLines(run.ownOut, "su salida estandar")) std::puts(line.c_str());
    std::fflush(stdout);
    for (const std::string &line : ownOutputLines(run.ownErr, "su salida de error")) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

// Returns a copy of the file at solution, read once, in the temporary
// folder, under the same name: every build and check reads the copy, which
// nothing else writes, so that what is judged is one set of bytes. A file
// that cannot be read stays as it is given, for the kit to say why.
std::string privateCopy(const std::string &solution, const Setting &setting) {
    std::string bytes;
    if (!run::readFile(solution, bytes)) return solution;
    std::string folder = setting.temp + "/solucion";
    std::string copy = folder + "/" + std::filesystem::path(solution).filename().string();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) errno = error.value();
    if (error || !run::writeWhole(copy, bytes)) endOnSystemError(copy);
    return copy;
}

// Prints the line that names the signal that ended a judge run.
void printSignal(int signal) {
    std::fprintf(stderr, "El juez termino por la senal %d (%s)\n", signal, strsignal(signal));
}

// Ends as a run of the project's own judge ended: its status, or a line
// naming its signal.
[[noreturn]] void endAsReference(const Child &run, const char *line) {
    printRun(run.out, run);
    std::fputs(line, stderr);
    if (run.signal != 0) {
        printSignal(run.signal);
        throw Ended{128 + run.signal};
    }
    throw Ended{run.status != 0 ? run.status : 1};
}

// Prints the judge's line for a signal, or a line naming outcome's class
// wherever the output of run does not state it, and returns the status that
// the class gives run.
int printClass(const Child &run, const verdicts::Outcome &outcome) {
    if (outcome.verdict == verdicts::Verdict::kErrorDeEjecucion) {
        printSignal(run.signal);
    } else if (!verdicts::judgeStatesClass(outcome.verdict)) {
        std::fprintf(stderr, "%s\n", shownVerdictLine(outcome).c_str());
    }
    return verdicts::exitStatusOf(outcome.verdict, run.status, run.signal);
}

// Ends as the judged run's class says, its output printed already: its
// class (printClass).
[[noreturn]] void endAsJudged(const Child &run, const verdicts::Outcome &outcome) {
    throw Ended{printClass(run, outcome)};
}

// The programs that the kit builds around a solution.
enum class Program { kJudge, kExtra, kMemory };

/*
 * A program built around a solution: its path, or "" when the build failed,
 * and the child that built it or found it built.
 */
struct Built {
    std::string program;
    Child build;
};

// Returns the program of solution built with the setting's kit: the one
// built before from the same bytes, or one compiled now in the sandbox.
Built buildOf(const std::string &solution, const Setting &setting, Program program) {
    std::string judges = setting.dir + "/judges";
    // The script alone says whether the file is there, of a known kind, and
    // built before (status 0) or not yet (3).
    std::vector<std::string> argv = {setting.kit};
    if (program == Program::kExtra) argv.emplace_back("--extra");
    if (program == Program::kMemory) argv.emplace_back("--memoria");
    argv.insert(argv.end(), {"--existente", solution, judges});
    Child known = run::runOne({argv, run::kToolLimits}, setting.temp);
    if (known.status == 0) return {run::firstLine(known.out), known};
    Child compile = known;
    if (known.status == 3) {
        compile = run::runOne(
            program == Program::kMemory
                ? verdicts::memoryCompileJob(setting.kit, solution, setting.isolation)
                : verdicts::compileJob(setting.kit, solution, program == Program::kExtra, setting.isolation),
            setting.temp);
    }
    if (compile.status != 0) {
        verdicts::checkKitAfterFailure(setting.kit, setting.kitContent, setting.temp);
        return {"", compile};
    }
    return {verdicts::installJudge(compile, judges), compile};
}

// Returns the judge of solution (with extra, its extended checks). A file
// that does not compile ends make judge with the compiler's messages.
std::string judgeOf(const std::string &solution, const Setting &setting, bool extra = false) {
    Built built = buildOf(solution, setting, extra ? Program::kExtra : Program::kJudge);
    if (built.program.empty()) {
        std::fputs(built.build.err.c_str(), stderr);
        throw Ended{built.build.status > 0 ? built.build.status : 1};
    }
    return built.program;
}

// Ends make judge with outcome's line and the status its class gives run.
[[noreturn]] void endAsMemoryCheck(const Child &run, const verdicts::Outcome &outcome) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", shownVerdictLine(outcome).c_str());
    throw Ended{verdicts::exitStatusOf(outcome.verdict, run.status > 0 ? run.status : 1, run.signal)};
}

/*
 * A memory-checked run that ended, and what it says.
 */
struct MemoryRun {
    Child run;
    verdicts::MemoryCheck check;
};

// Runs the memory check of solution, in the sandbox, when outcome is a class
// that it may change, and returns it; a fault it finds ends make judge with
// the line of error_de_memoria and its status.
std::optional<MemoryRun> checkMemory(const std::string &solution, const verdicts::Outcome &outcome, int32_t recordedMs,
                                     const Setting &setting, const ProgressLine &progress) {
    if (!verdicts::memoryCheckApplies(outcome)) return std::nullopt;
    Built built = buildOf(solution, setting, Program::kMemory);
    if (built.program.empty()) return std::nullopt;
    Child run = run::runOne(verdicts::memoryJob(built.program, recordedMs, setting.isolation), setting.temp,
                            [&](const Child &running) { progress.show("Revision de memoria", running.out); });
    progress.clear();
    MemoryRun memory{run, verdicts::memoryCheckOf(run, std::filesystem::path(solution).filename().string())};
    verdicts::Outcome found = outcome;
    verdicts::applyMemoryFinding(found, memory.check);
    if (found.verdict != outcome.verdict) endAsMemoryCheck(run, found);
    return memory;
}

/*
 * A judged run that failed, thrown out of its batch so that the memory
 * check runs once its other runs have been killed.
 */
struct JudgedFailed {
    Child run;
    verdicts::Outcome outcome;
};

// Runs the project's own judge with "ref" and keeps its time in the build
// folder's tiempo-ref.txt, with the build's id beside it in tiempo-ref.build.
void recordReference(const std::string &refJudge, const Setting &setting, const ProgressLine &progress) {
    std::string refFile = setting.dir + "/" + harness::kRefFile;
    std::printf("Midiendo la referencia de esta compilacion en %s\n", refFile.c_str());
    std::fflush(stdout);
    Child recorded =
        run::runOne(verdicts::judgeJob(refJudge, {"ref"}, verdicts::judgeLimits(0, kReferenceSeconds),
                                       setting.isolation, harness::kRefFile),
                    setting.temp, [&](const Child &running) { progress.show("Midiendo la referencia", running.out); });
    progress.clear();
    if (recorded.status != 0 || !parseReferenceText(recorded.kept)) {
        endAsReference(recorded, "La solucion de referencia no paso el juez: no hay referencia\n");
    }
    writeWhole(refFile, recorded.kept);
    writeWhole(setting.dir + "/tiempo-ref.build", setting.buildId + "\n");
    std::printf("Referencia en %s: %d milisegundos\n", refFile.c_str(), *parseReferenceText(recorded.kept));
}

// Returns the recorded reference, recording it first when it is missing or
// was measured by another build; a file that holds anything but a valid time
// ends make judge with status 2.
int32_t loadReference(const std::string &refJudge, const Setting &setting, const ProgressLine &progress) {
    std::string refFile = setting.dir + "/" + harness::kRefFile;
    if (!std::filesystem::exists(refFile) ||
        run::readFile(setting.dir + "/tiempo-ref.build") != setting.buildId + "\n") {
        recordReference(refJudge, setting, progress);
    }
    std::optional<int32_t> refMs = parseReferenceText(run::readFile(refFile));
    if (!refMs) {
        std::fprintf(stderr,
                     "El archivo de referencia %s no tiene un tiempo valido (un entero positivo y "
                     "un salto de linea): borrelo o grabelo de nuevo con make ref\n",
                     refFile.c_str());
        throw Ended{2};
    }
    return *refMs;
}

// Returns what the judged solution's object and source show of forgery,
// printing the grader's warning for each finding.
std::vector<verdicts::Finding> warnFindings(const std::string &solution, const std::string &solutionJudge,
                                            const Setting &setting) {
    namespace fs = std::filesystem;
    std::string object = fs::path(solutionJudge).parent_path() / "solucion.o";
    std::vector<verdicts::Finding> findings =
        verdicts::readFindings(object, solution, verdicts::readJudgeSymbols(setting.kit, setting.temp), setting.temp);
    for (const std::string &line : warningLines(findings)) std::fprintf(stderr, "%s\n", line.c_str());
    return findings;
}

/*
 * What every round of a judgement shares: the two judges, the recorded
 * reference, the wall limit and the findings of forgery that flag its runs.
 */
struct RoundSetup {
    std::string solutionJudge, refJudge;
    int32_t recordedMs;
    int64_t wallSeconds;
    std::vector<verdicts::Finding> findings;
};

// Runs batch's rounds at once, each as a pair (run/queue.h), named what on
// the progress line, and returns their runs, each judged run followed by
// its reference run. A reference run that fails ends make judge as it
// ended; a judged run that fails is thrown (JudgedFailed).
std::vector<Child> runBatch(const RoundSetup &setup, const verdicts::RoundBatch &batch, const std::string &what,
                            const Setting &setting, const ProgressLine &progress) {
    std::vector<run::Job> queue;
    std::vector<bool> own;  // by job: the project's own run of its round, or the judged one
    for (int i = 0; i < batch.count; ++i) {
        std::vector<run::Job> pair = verdicts::roundJobs(setup.solutionJudge, setup.refJudge, setup.recordedMs,
                                                         batch.stopMs, setup.wallSeconds, setting.isolation);
        for (size_t side = 0; side < pair.size(); ++side) {
            queue.push_back(std::move(pair[side]));
            own.push_back(side == 1);
        }
    }
    // All at once: runJobs then gives each pair whole.
    std::vector<Child> runs(queue.size());
    run::runJobs(
        queue, static_cast<int>(queue.size()), setting.temp,
        [&](size_t job, Child &child) {
            if (own[job] && child.status != 0) {
                progress.clear();
                endAsReference(child, "La solucion de referencia no paso el juez\n");
            }
            if (own[job]) {
                runs[job] = child;
                return;
            }
            verdicts::Outcome outcome = verdicts::classifyRun(child, batch.stopMs);
            verdicts::flagFindings(outcome, setup.findings);
            if (!verdicts::passedChecks(outcome.verdict)) {
                progress.clear();
                throw JudgedFailed{child, outcome};
            }
            runs[job] = child;
        },
        [&](const run::Running &running) { progress.show(what, running[0].second->out); });
    progress.clear();
    return runs;
}

// Runs the rounds that verdicts::RoundPlan asks for, printing the judged
// run's checks once and a line a round, and returns them.
std::vector<verdicts::Round> runRounds(const RoundSetup &setup, const Setting &setting, const ProgressLine &progress) {
    // Pairs run at once as far as the cores it may use allow, two a pair.
    int most = std::clamp(static_cast<int>(run::allowedCores().size()) / 2, 1, kRounds);
    verdicts::RoundPlan plan(std::min(kRounds, most), verdicts::stopArgumentMs(setup.recordedMs));
    std::vector<verdicts::Round> rounds;
    int numbered = 0;  // the rounds of kRounds that ended
    for (verdicts::RoundBatch batch = plan.next(rounds, setup.recordedMs, most); batch.count > 0;
         batch = plan.next(rounds, setup.recordedMs, most)) {
        std::vector<Child> runs =
            runBatch(setup, batch, roundsName(numbered + 1, batch.count, batch.again), setting, progress);
        if (rounds.empty()) {
            std::fputs(verdicts::beforeBenchmarkResult(runs[0].out).c_str(), stdout);
            printOwnOutput(runs[0]);
        }
        for (size_t i = 0; i + 1 < runs.size(); i += 2) {
            verdicts::Round round = verdicts::roundOf(runs[i].out, runs[i + 1].out);
            rounds.push_back(round);
            if (!batch.again) ++numbered;
            std::printf("%s: referencia %d ms, solucion %d ms%s\n", roundsName(numbered, 1, batch.again).c_str(),
                        round.refMs, round.solutionMs, round.stopped ? " o mas (detenida)" : "");
        }
        std::fflush(stdout);
    }
    return rounds;
}

// Runs the extended checks at checks in the sandbox with args, their output
// printed as it comes, and returns the run.
Child runExtra(const std::string &checks, const std::vector<std::string> &args, const Setting &setting) {
    size_t shown = 0;
    auto showNew = [&](const Child &running) {
        std::fwrite(running.out.data() + shown, 1, running.out.size() - shown, stdout);
        std::fflush(stdout);
        shown = running.out.size();
    };
    Child run = run::runOne(verdicts::extraJob(checks, args, setting.isolation), setting.temp, showNew);
    showNew(run);
    return run;
}

// Runs the extended checks of solution, which passed the judge's checks (too
// slow or not), and returns 0 when they passed too; where they failed,
// prints the line of the class that they give it and returns its status (a
// crash's is 128 plus its signal, as in the judge). Their output is left
// out, as the grader leaves it out.
int extraChecksStatus(const std::string &solution, const Setting &setting, const ProgressLine &progress) {
    std::fflush(stdout);
    progress.show(verdicts::kExtraCase, "");
    std::string checks = judgeOf(solution, setting, true);
    Child extra = run::runOne(verdicts::extraJob(checks, {}, setting.isolation), setting.temp);
    progress.clear();
    verdicts::Outcome judged;
    judged.verdict = verdicts::Verdict::kCorrecta;
    verdicts::Outcome outcome = verdicts::withExtra(judged, verdicts::classifyExtra(extra));
    if (outcome.verdict == verdicts::Verdict::kCorrecta) return 0;
    std::fprintf(stderr, "%s\n", shownVerdictLine(outcome).c_str());
    // A limit kills the run: no status of its own to keep.
    int status = verdicts::exitStatusOf(outcome.verdict, extra.status, extra.signal);
    return status > 0 ? status : 1;
}

}  // namespace

Setting settingOf(const std::string &kit, const std::string &dir, const std::string &buildId, const std::string &temp) {
    Setting setting = {kit, dir, buildId, run::Isolation::kReadOnly, temp, verdicts::kitContent(kit, temp)};
    // The guard sits beside this program in its build folder, outside the kit.
    run::installGuard(run::programFolder(), temp);
    // A student's own machine may not allow the sandbox: the verdict then
    // comes without it, and says so.
    if (std::string reason = run::checkSandbox(temp); !reason.empty()) {
        std::fprintf(stderr, "Aviso: se juzga sin aislamiento: %s\n", reason.c_str());
        setting.isolation = run::Isolation::kNone;
    }
    return setting;
}

void ProgressLine::show(const std::string &what, const std::string &out) const {
    if (!terminal) return;
    std::string title = verdicts::lastTitle(out);
    std::fprintf(stderr, "\r\033[K%s%s%s", what.c_str(), title.empty() ? "" : ": ", title.c_str());
}

void ProgressLine::clear() const {
    if (terminal) std::fputs("\r\033[K", stderr);
}

std::vector<std::string> warningLines(const std::vector<verdicts::Finding> &findings) {
    std::vector<std::string> lines;
    for (const std::string &warning : verdicts::findingWarnings(findings)) {
        lines.push_back("Advertencia: " + run::printable(warning));
    }
    return lines;
}

std::string shownVerdictLine(const verdicts::Outcome &outcome) {
    return run::printable(verdicts::verdictLine(outcome));
}

std::string roundsName(int first, int count, bool again) {
    if (again) return "Medicion repetida";
    return "Medicion " + std::to_string(first) + (count > 1 ? " a " + std::to_string(first + count - 1) : "") + " de " +
           std::to_string(kRounds);
}

void makeReference(const std::string &ownSolution, const Setting &setting, const ProgressLine &progress) {
    recordReference(judgeOf(ownSolution, setting), setting, progress);
}

std::string systemErrorLine(const std::string &path, int error) {
    return run::printable(path) + ": " + std::strerror(error);
}

std::vector<std::string> ownOutputLines(const std::string &text, const std::string &stream) {
    std::vector<std::string> lines = verdicts::splitLines(text);
    if (lines.empty()) return {};
    size_t count = lines.size();
    std::vector<std::string> shown = {"Salida propia de la solucion en " + stream + " (" + std::to_string(count) +
                                      (count == 1 ? " linea" : " lineas") + ", no del juez):"};
    for (size_t i = 0; i < count && i < kOwnLinesShown; ++i) shown.push_back("  | " + run::printable(lines[i]));
    if (count > kOwnLinesShown) shown.push_back("  | ... (" + std::to_string(count - kOwnLinesShown) + " mas)");
    return shown;
}

int judge(const std::string &ownSolution, const std::string &givenSolution, int64_t wallSeconds, const Setting &setting,
          const ProgressLine &progress) {
    std::string solution = privateCopy(givenSolution, setting);
    std::string refJudge = judgeOf(ownSolution, setting);
    std::string solutionJudge = judgeOf(solution, setting);
    int32_t recordedMs = loadReference(refJudge, setting, progress);
    std::vector<verdicts::Finding> findings = warnFindings(solution, solutionJudge, setting);
    std::string limitWarning = verdicts::limitWarning(wallSeconds, recordedMs);
    if (!limitWarning.empty()) std::fprintf(stderr, "%s\n", limitWarning.c_str());

    std::vector<verdicts::Round> rounds;
    try {
        rounds = runRounds({solutionJudge, refJudge, recordedMs, wallSeconds, findings}, setting, progress);
    } catch (const JudgedFailed &failed) {
        // Its output first, then what the memory check found, if anything.
        printRun(verdicts::withoutVerdictLines(failed.run.out), failed.run);
        printOwnOutput(failed.run);
        checkMemory(solution, failed.outcome, recordedMs, setting, progress);
        endAsJudged(failed.run, failed.outcome);
    }
    verdicts::RoundsVerdict verdict = verdicts::combineRounds(rounds);
    std::printf(harness::kTimeFormat, verdict.middle.solutionMs);
    std::printf(harness::kReferenceFormat, verdict.middle.refMs);
    std::printf(harness::kOverheadFormat, verdict.overheadPct);
    verdicts::Outcome passed;
    passed.verdict = verdict.tooSlow ? verdicts::Verdict::kDemasiadoLenta : verdicts::Verdict::kCorrecta;
    if (verdict.belowFloor) {
        verdicts::Outcome floored;
        floored.verdict = verdicts::Verdict::kSospechosa;
        floored.diagnostic = verdicts::floorDiagnostic(verdict);
        floored.caseTitle = harness::kBenchmarkHeading;
        std::fprintf(stderr, "%s\n", shownVerdictLine(floored).c_str());
        return verdicts::exitStatusOf(floored.verdict, 0, 0);
    }
    std::optional<MemoryRun> memory = checkMemory(solution, passed, recordedMs, setting, progress);
    // A too-slow one too: a fault they find stands whatever its time.
    if (int status = extraChecksStatus(solution, setting, progress); status != 0) return status;
    if (verdict.tooSlow) {
        std::fflush(stdout);
        std::fputs(harness::kTooSlowText, stderr);
        return 1;
    }
    // The memory check's last word: no pass without its clean end.
    if (memory) {
        verdicts::applyMemoryFailure(passed, memory->check);
        if (passed.verdict != verdicts::Verdict::kCorrecta) endAsMemoryCheck(memory->run, passed);
    }
    std::puts(harness::kPassedLine);
    return 0;
}

int extraChecks(const std::string &givenSolution, const std::vector<std::string> &args, const Setting &setting) {
    std::string solution = privateCopy(givenSolution, setting);
    std::string checks = judgeOf(solution, setting, true);
    std::vector<verdicts::Finding> findings = warnFindings(solution, checks, setting);
    Child run = runExtra(checks, args, setting);
    std::fputs(run.err.c_str(), stderr);
    printOwnOutput(run);
    verdicts::Outcome outcome = verdicts::extraRunOutcome(run);
    verdicts::flagFindings(outcome, findings);
    return printClass(run, outcome);
}

}  // namespace judging
