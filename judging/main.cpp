// make judge and make ref: records the reference of this build, and judges a
// solution against the project's own, both measured side by side. Every run
// is watched and read from outside, so the verdict is the grader's class of
// the run, whatever the solution did inside the judge's process.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "harness/judge_lines.h"
#include "judging/measurement.h"
#include "judging/verdict_status.h"
#include "run/files.h"
#include "run/process.h"
#include "run/queue.h"
#include "verdicts/classify.h"
#include "verdicts/forgery.h"
#include "verdicts/jobs.h"
#include "verdicts/judge_output.h"
#include "verdicts/rounds.h"

namespace {

using run::Child;

using verdicts::kRounds;

// The project's own solution never loops: only a broken machine meets this.
constexpr int64_t kReferenceSeconds = 3600;

// Thrown to end make judge with status once every child has been killed and
// the temporary folder can go.
struct Ended {
    int status;
};

[[noreturn]] void usage() {
    std::fputs(
        "Use: asignarprev-judge ref KIT SOLUCION_PROPIA DIRECTORIO ID\n"
        "     asignarprev-judge judge KIT SOLUCION_PROPIA SOLUCION DIRECTORIO ID [--limite-tiempo S]\n",
        stderr);
    std::exit(2);
}

/*
 * Where make judge works: the build's kit and folder, the sandbox (or none,
 * where it cannot start here) and a private temporary folder.
 */
struct Setting {
    std::string kit;  // the build's asignarprev-build-judge
    std::string dir;  // the build folder: its judges/ and reference file
    std::string buildId;
    run::Isolation isolation;
    std::string temp;
};

/*
 * One line of standard error that says how far the runs got, shown only on a
 * terminal and cleared before anything else is printed.
 */
struct ProgressLine {
    bool terminal = isatty(STDERR_FILENO) != 0;

    // Shows what is running and the last case or phase that out reached.
    void show(const std::string &what, const std::string &out) const {
        if (!terminal) return;
        std::string title = verdicts::lastTitle(out);
        std::fprintf(stderr, "\r\033[K%s%s%s", what.c_str(), title.empty() ? "" : ": ", title.c_str());
    }

    // Removes the line.
    void clear() const {
        if (terminal) std::fputs("\r\033[K", stderr);
    }
};

// Writes content to path whole (run::writeWhole), or ends with the
// system's reason.
void writeWhole(const std::string &path, const std::string &content) {
    if (!run::writeWhole(path, content)) {
        std::perror(path.c_str());
        throw Ended{1};
    }
}

// Prints what a run wrote, its standard output first, as the judge does.
void printRun(const std::string &out, const Child &run) {
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    std::fputs(run.err.c_str(), stderr);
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

// Ends as the judged run's class says: its output without the final line,
// the judge's line for a signal, and a line naming the class wherever the
// judge's own output does not state it.
[[noreturn]] void endAsJudged(const Child &run, const verdicts::Outcome &outcome) {
    printRun(verdicts::withoutPassedLine(run.out), run);
    if (outcome.verdict == "error_de_ejecucion") {
        printSignal(run.signal);
    } else if (!judging::judgeStatesClass(outcome.verdict)) {
        std::fprintf(stderr, "%s\n", verdicts::verdictLine(outcome).c_str());
    }
    throw Ended{judging::exitStatusOf(outcome.verdict, run.status, run.signal)};
}

// Returns the judge of solution built with the setting's kit: the one built
// before from the same bytes, or one compiled now in the sandbox. A file
// that does not compile ends make judge with the compiler's messages.
std::string judgeOf(const std::string &solution, const Setting &setting) {
    std::string judges = setting.dir + "/judges";
    // The script alone says whether the file is there, of a known kind, and
    // built before (status 0) or not yet (3).
    Child known = run::runOne({{setting.kit, "--existente", solution, judges}, run::kToolLimits}, setting.temp);
    if (known.status == 0) return known.out.substr(0, known.out.find('\n'));
    Child compile = known;
    if (known.status == 3) {
        compile = run::runOne(verdicts::compileJob(setting.kit, solution, false, setting.isolation), setting.temp);
    }
    if (compile.status != 0) {
        std::fputs(compile.err.c_str(), stderr);
        throw Ended{compile.status > 0 ? compile.status : 1};
    }
    return verdicts::installJudge(compile, judges);
}

// Runs the project's own judge with "ref" and keeps its time in the build
// folder's tiempo-ref.txt, with the build's id beside it in tiempo-ref.build.
void recordReference(const std::string &refJudge, const Setting &setting, const ProgressLine &progress) {
    std::string refFile = setting.dir + "/tiempo-ref.txt";
    std::printf("Midiendo la referencia de esta compilacion en %s\n", refFile.c_str());
    std::fflush(stdout);
    Child recorded =
        run::runOne(verdicts::judgeJob(refJudge, {"ref"}, verdicts::judgeLimits(0, kReferenceSeconds),
                                       setting.isolation, "tiempo-ref.txt"),
                    setting.temp, [&](const Child &running) { progress.show("Midiendo la referencia", running.out); });
    progress.clear();
    if (recorded.status != 0 || !judging::parseReferenceText(recorded.kept)) {
        endAsReference(recorded, "La solucion de referencia no paso el juez: no hay referencia\n");
    }
    writeWhole(refFile, recorded.kept);
    writeWhole(setting.dir + "/tiempo-ref.build", setting.buildId + "\n");
    std::printf("Referencia en %s: %d milisegundos\n", refFile.c_str(), *judging::parseReferenceText(recorded.kept));
}

// Returns the recorded reference, recording it first when it is missing or
// was measured by another build; a file that holds anything but a valid time
// ends make judge with status 2.
int32_t loadReference(const std::string &refJudge, const Setting &setting, const ProgressLine &progress) {
    std::string refFile = setting.dir + "/tiempo-ref.txt";
    if (!std::filesystem::exists(refFile) ||
        run::readFile(setting.dir + "/tiempo-ref.build") != setting.buildId + "\n") {
        recordReference(refJudge, setting, progress);
    }
    std::optional<int32_t> refMs = judging::parseReferenceText(run::readFile(refFile));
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
    for (const std::string &warning : verdicts::findingWarnings(findings)) {
        std::fprintf(stderr, "Advertencia: %s\n", warning.c_str());
    }
    return findings;
}

int judge(const std::string &ownSolution, const std::string &solution, int64_t wallSeconds, const Setting &setting,
          const ProgressLine &progress) {
    std::string refJudge = judgeOf(ownSolution, setting);
    std::string solutionJudge = judgeOf(solution, setting);
    int32_t recordedMs = loadReference(refJudge, setting, progress);
    std::vector<verdicts::Finding> findings = warnFindings(solution, solutionJudge, setting);
    std::string limitWarning = verdicts::limitWarning(wallSeconds, recordedMs);
    if (!limitWarning.empty()) std::fprintf(stderr, "%s\n", limitWarning.c_str());
    int32_t stopMs = verdicts::stopArgumentMs(recordedMs);

    // Pairs run at once as far as the cores allow, two cores a pair.
    long pairsAtOnce = std::clamp(sysconf(_SC_NPROCESSORS_ONLN) / 2, 1L, long{kRounds});
    std::vector<verdicts::Round> rounds;
    for (int first = 1; first <= kRounds && !verdicts::roundsDecided(rounds); first += static_cast<int>(pairsAtOnce)) {
        int count = std::min(kRounds - first + 1, static_cast<int>(pairsAtOnce));
        // Even jobs are the judged runs, each followed by its reference run.
        std::vector<run::Job> queue;
        for (int i = 0; i < count; ++i) {
            for (run::Job &job :
                 verdicts::roundJobs(solutionJudge, refJudge, recordedMs, stopMs, wallSeconds, setting.isolation)) {
                queue.push_back(std::move(job));
            }
        }
        std::vector<Child> runs(queue.size());
        std::string what = "Medicion " + std::to_string(first) +
                           (count > 1 ? " a " + std::to_string(first + count - 1) : "") + " de " +
                           std::to_string(kRounds);
        run::runJobs(
            queue, static_cast<int>(queue.size()), setting.temp,
            [&](size_t job, Child &child) {
                if (job % 2 == 1 && child.status != 0) {
                    progress.clear();
                    endAsReference(child, "La solucion de referencia no paso el juez\n");
                }
                verdicts::Outcome outcome = verdicts::classifyRun(verdicts::recordOf(child), stopMs);
                verdicts::flagFindings(outcome, findings);
                if (job % 2 == 0 && outcome.verdict != "correcta" && outcome.verdict != "demasiado_lenta") {
                    progress.clear();
                    endAsJudged(child, outcome);
                }
                runs[job] = child;
            },
            [&](const run::Running &running) { progress.show(what, running[0].second->out); });
        progress.clear();
        if (first == 1) std::fputs(verdicts::beforeBenchmarkResult(runs[0].out).c_str(), stdout);
        for (int i = 0; i < count; ++i) {
            verdicts::Round round =
                verdicts::roundOf(runs[2 * static_cast<size_t>(i)].out, runs[2 * static_cast<size_t>(i) + 1].out);
            rounds.push_back(round);
            std::printf("Medicion %d de %d: referencia %d ms, solucion %d ms%s\n", first + i, kRounds, round.refMs,
                        round.solutionMs, round.stopped ? " o mas (detenida)" : "");
        }
        std::fflush(stdout);
    }

    verdicts::RoundsVerdict verdict = verdicts::combineRounds(rounds);
    std::printf(harness::kTimeFormat, verdict.least.solutionMs);
    std::printf(harness::kReferenceFormat, verdict.least.refMs);
    std::printf(harness::kOverheadFormat, verdict.overheadPct);
    if (verdict.tooSlow) {
        std::fflush(stdout);
        std::fputs(harness::kTooSlowText, stderr);
        return 1;
    }
    std::puts(harness::kPassedLine);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int64_t wallSeconds = 0;
    if (args.size() == 8 && args[6] == "--limite-tiempo") {
        wallSeconds = std::atoll(args[7].c_str());
        if (wallSeconds <= 0) usage();
        args.resize(6);
    }
    bool record = args.size() == 5 && args[0] == "ref";
    if (!record && !(args.size() == 6 && args[0] == "judge")) usage();
    // Every child runs in a folder of its own: the paths it gets are absolute.
    for (size_t i = 1; i + 1 < args.size(); ++i) args[i] = std::filesystem::absolute(args[i]).string();

    run::installInterruptHandlers();
    run::TempFolder temp("asignarprev-judge");
    if (temp.path.empty()) {
        std::perror("asignarprev-judge: carpeta temporal");
        return 1;
    }
    ProgressLine progress;
    try {
        Setting setting = {args[1], args[args.size() - 2], args.back(), run::Isolation::kReadOnly, temp.path};
        // A student's own machine may not allow the sandbox: the verdict
        // then comes without it, and says so.
        if (std::string reason = run::checkSandbox(temp.path); !reason.empty()) {
            std::fprintf(stderr, "Aviso: se juzga sin aislamiento: %s\n", reason.c_str());
            setting.isolation = run::Isolation::kNone;
        }
        if (record) {
            recordReference(judgeOf(args[2], setting), setting, progress);
            return 0;
        }
        return judge(args[2], args[3], wallSeconds, setting, progress);
    } catch (const Ended &ended) {
        return ended.status;
    } catch (const run::Interrupted &interrupted) {
        progress.clear();
        return 128 + interrupted.signal;
    } catch (const std::exception &e) {
        progress.clear();
        std::fprintf(stderr, "asignarprev-judge: %s\n", e.what());
        return 1;
    }
}
