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

#include "child.h"
#include "judge_output.h"
#include "judge_run.h"
#include "measurement.h"
#include "replaced_symbols.h"
#include "rounds.h"
#include "verdict_status.h"

namespace {

using outside::Child;

using outside::kRounds;

// The project's own solution never loops: only a broken machine meets this.
constexpr int64_t kReferenceSeconds = 3600;

const char kTooSlow[] = "Lo siento: su solucion es demasiado lenta\n";

// Thrown to end make judge with status once every child has been killed and
// the temporary folder can go.
struct Ended {
    int status;
};

[[noreturn]] void usage() {
    std::fputs(
        "Use: asignarprev-judge ref JUEZ_REFERENCIA DIRECTORIO ID\n"
        "     asignarprev-judge judge JUEZ_REFERENCIA JUEZ_SOLUCION DIRECTORIO ID [--limite-tiempo S]\n",
        stderr);
    std::exit(2);
}

/*
 * One line of standard error that says how far the runs got, shown only on a
 * terminal and cleared before anything else is printed.
 */
struct ProgressLine {
    bool terminal = isatty(STDERR_FILENO) != 0;

    // Shows what is running and the last case or phase that out reached.
    void show(const std::string &what, const std::string &out) const {
        if (!terminal) return;
        std::string title = outside::lastTitle(out);
        std::fprintf(stderr, "\r\033[K%s%s%s", what.c_str(), title.empty() ? "" : ": ", title.c_str());
    }

    // Removes the line.
    void clear() const {
        if (terminal) std::fputs("\r\033[K", stderr);
    }
};

// Writes content to path through a temporary file renamed over it, so that a
// concurrent reader sees the old file or the new one, never a part.
void writeWhole(const std::string &path, const std::string &content) {
    std::string temporary = path + ".tmp." + std::to_string(getpid());
    FILE *file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr || std::fputs(content.c_str(), file) < 0 || std::fclose(file) != 0 ||
        std::rename(temporary.c_str(), path.c_str()) != 0) {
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

// Ends as a run of the project's own judge ended: its status, or a line
// naming its signal.
[[noreturn]] void endAsReference(const Child &run, const char *line) {
    printRun(run.out, run);
    std::fputs(line, stderr);
    if (run.signal != 0) {
        std::fprintf(stderr, "El juez termino por la senal %d (%s)\n", run.signal, strsignal(run.signal));
        throw Ended{128 + run.signal};
    }
    throw Ended{run.status != 0 ? run.status : 1};
}

// Ends as the judged run's class says: its output without the final line,
// the judge's line for a signal, and a line naming the class wherever the
// judge's own output does not state it.
[[noreturn]] void endAsJudged(const Child &run, const outside::Outcome &outcome) {
    printRun(outside::withoutPassedLine(run.out), run);
    if (outcome.verdict == "error_de_ejecucion") {
        std::fprintf(stderr, "El juez termino por la senal %d (%s)\n", run.signal, strsignal(run.signal));
    } else if (!judging::judgeStatesClass(outcome.verdict)) {
        std::fprintf(stderr, "%s\n", outside::verdictLine(outcome).c_str());
    }
    throw Ended{judging::exitStatusOf(outcome.verdict, run.status, run.signal)};
}

// Runs the project's own judge with "ref" and keeps its time in DIR's
// tiempo-ref.txt, with buildId beside it in tiempo-ref.build.
void recordReference(const std::string &refJudge, const std::string &dir, const std::string &buildId,
                     const std::string &temp, const ProgressLine &progress) {
    std::string refFile = dir + "/tiempo-ref.txt";
    std::printf("Midiendo la referencia de esta compilacion en %s\n", refFile.c_str());
    std::fflush(stdout);
    Child run;
    outside::runJobs(
        {{outside::judgeCommand(refJudge, {"ref"}), outside::judgeLimits(0, kReferenceSeconds), "tiempo-ref.txt"}},
        1, temp, [&](size_t, Child &child) { run = child; },
        [&](const std::vector<Child *> &running) { progress.show("Midiendo la referencia", running[0]->out); });
    progress.clear();
    if (run.status != 0 || !judging::parseReferenceText(run.kept)) {
        endAsReference(run, "La solucion de referencia no paso el juez: no hay referencia\n");
    }
    writeWhole(refFile, run.kept);
    writeWhole(dir + "/tiempo-ref.build", buildId + "\n");
    std::printf("Referencia en %s: %d milisegundos\n", refFile.c_str(), *judging::parseReferenceText(run.kept));
}

// Returns the recorded reference, recording it first when it is missing or
// was measured by another build; a file that holds anything but a valid time
// ends make judge with status 2.
int32_t loadReference(const std::string &refJudge, const std::string &dir, const std::string &buildId,
                      const std::string &temp, const ProgressLine &progress) {
    std::string refFile = dir + "/tiempo-ref.txt";
    if (!std::filesystem::exists(refFile) || outside::readFile(dir + "/tiempo-ref.build") != buildId + "\n") {
        recordReference(refJudge, dir, buildId, temp, progress);
    }
    std::optional<int32_t> refMs = judging::parseReferenceText(outside::readFile(refFile));
    if (!refMs) {
        std::fprintf(stderr,
                     "El archivo de referencia %s no tiene un tiempo valido (un entero positivo y "
                     "un salto de linea): borrelo o grabelo de nuevo con make ref\n",
                     refFile.c_str());
        throw Ended{2};
    }
    return *refMs;
}

// Prints the grader's warning for every library or judge function that the
// judged solution defines.
void warnReplacedSymbols(const std::string &refJudge, const std::string &solutionJudge, const std::string &temp) {
    namespace fs = std::filesystem;
    std::set<std::string> reserved = outside::reservedSymbols(fs::path(refJudge).parent_path(), temp);
    std::string object = fs::path(solutionJudge).parent_path() / "solucion.o";
    for (const std::string &warning : outside::replacedSymbolWarnings(object, reserved, temp)) {
        std::fprintf(stderr, "Advertencia: %s\n", warning.c_str());
    }
}

int judge(const std::string &refJudge, const std::string &solutionJudge, const std::string &dir,
          const std::string &buildId, int64_t wallSeconds, const std::string &temp,
          const ProgressLine &progress) {
    int32_t recordedMs = loadReference(refJudge, dir, buildId, temp, progress);
    warnReplacedSymbols(refJudge, solutionJudge, temp);
    std::string limitWarning = outside::limitWarning(wallSeconds, recordedMs);
    if (!limitWarning.empty()) std::fprintf(stderr, "%s\n", limitWarning.c_str());
    int32_t stopMs = outside::stopArgumentMs(recordedMs);
    outside::Limits solutionLimits = outside::judgeLimits(recordedMs, wallSeconds);

    // Pairs run at once as far as the cores allow, two cores a pair.
    long pairsAtOnce = std::clamp(sysconf(_SC_NPROCESSORS_ONLN) / 2, 1L, long{kRounds});
    std::vector<outside::Round> rounds;
    for (int first = 1; first <= kRounds && !outside::roundsDecided(rounds); first += static_cast<int>(pairsAtOnce)) {
        int count = std::min(kRounds - first + 1, static_cast<int>(pairsAtOnce));
        // Even jobs are the judged runs, each followed by its reference run.
        std::vector<outside::Job> queue;
        for (int i = 0; i < count; ++i) {
            for (outside::Job &job : outside::roundJobs(solutionJudge, refJudge, recordedMs, solutionLimits)) {
                queue.push_back(std::move(job));
            }
        }
        std::vector<Child> runs(queue.size());
        std::string what = "Medicion " + std::to_string(first) +
                           (count > 1 ? " a " + std::to_string(first + count - 1) : "") + " de " +
                           std::to_string(kRounds);
        outside::runJobs(
            queue, static_cast<int>(queue.size()), temp,
            [&](size_t job, Child &child) {
                if (job % 2 == 1 && child.status != 0) {
                    progress.clear();
                    endAsReference(child, "La solucion de referencia no paso el juez\n");
                }
                outside::Outcome outcome = outside::classifyRun(outside::recordOf(child), stopMs);
                if (job % 2 == 0 && outcome.verdict != "correcta" && outcome.verdict != "demasiado_lenta") {
                    progress.clear();
                    endAsJudged(child, outcome);
                }
                runs[job] = child;
            },
            [&](const std::vector<Child *> &running) { progress.show(what, running[0]->out); });
        progress.clear();
        if (first == 1) std::fputs(outside::beforeBenchmarkResult(runs[0].out).c_str(), stdout);
        for (int i = 0; i < count; ++i) {
            outside::Round round = outside::roundOf(runs[2 * static_cast<size_t>(i)].out,
                                                    runs[2 * static_cast<size_t>(i) + 1].out);
            rounds.push_back(round);
            std::printf("Medicion %d de %d: referencia %d ms, solucion %d ms%s\n", first + i, kRounds,
                        round.refMs, round.solutionMs, round.stopped ? " o mas (detenida)" : "");
        }
        std::fflush(stdout);
    }

    outside::RoundsVerdict verdict = outside::combineRounds(rounds);
    std::printf("Tiempo = %d milisegundos\n", verdict.least.solutionMs);
    std::printf("Tiempo de referencia = %d milisegundos\n", verdict.least.refMs);
    std::printf("Porcentaje de sobrecosto de asignarPrev: %d %%\n", verdict.overheadPct);
    if (verdict.tooSlow) {
        std::fflush(stdout);
        std::fputs(kTooSlow, stderr);
        return 1;
    }
    std::puts("Felicitaciones: su solucion es correcta y eficiente");
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int64_t wallSeconds = 0;
    if (args.size() == 7 && args[5] == "--limite-tiempo") {
        wallSeconds = std::atoll(args[6].c_str());
        if (wallSeconds <= 0) usage();
        args.resize(5);
    }
    bool record = args.size() == 4 && args[0] == "ref";
    if (!record && !(args.size() == 5 && args[0] == "judge")) usage();

    outside::installInterruptHandlers();
    outside::TempFolder temp("asignarprev-judge");
    if (temp.path.empty()) {
        std::perror("asignarprev-judge: carpeta temporal");
        return 1;
    }
    ProgressLine progress;
    try {
        if (record) {
            recordReference(args[1], args[2], args[3], temp.path, progress);
            return 0;
        }
        return judge(args[1], args[2], args[3], args[4], wallSeconds, temp.path, progress);
    } catch (const Ended &ended) {
        return ended.status;
    } catch (const outside::Interrupted &interrupted) {
        progress.clear();
        return 128 + interrupted.signal;
    } catch (const std::exception &e) {
        progress.clear();
        std::fprintf(stderr, "asignarprev-judge: %s\n", e.what());
        return 1;
    }
}
