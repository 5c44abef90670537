// make judge and make ref: records the reference of this build, and judges a
// solution against the project's own, both measured side by side.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "child.h"
#include "measurement.h"
#include "verdict.h"

namespace {

using judging::JudgeRun;

// Rounds of measurement: single runs spike by up to twice their time even on
// a quiet machine, so one pair is not enough (see the README).
constexpr int kRounds = 3;
// The judged run gets this multiple of the recorded reference as its
// argument: its benchmark stops early only far beyond any load's effect.
constexpr int64_t kStopFactor = 2;

const char kTooSlow[] = "Lo siento: su solucion es demasiado lenta\n";

void usage() {
    std::fputs(
        "Use: asignarprev-judge ref JUEZ_REFERENCIA DIRECTORIO ID\n"
        "     asignarprev-judge judge JUEZ_REFERENCIA JUEZ_SOLUCION DIRECTORIO ID\n",
        stderr);
    std::exit(2);
}

// Writes content to path through a temporary file renamed over it, so that a
// concurrent reader sees the old file or the new one, never a part.
void writeWhole(const std::string &path, const std::string &content) {
    std::string temporary = path + ".tmp." + std::to_string(getpid());
    FILE *file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr || std::fputs(content.c_str(), file) < 0 || std::fclose(file) != 0 ||
        std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

void printRun(const JudgeRun &run) {
    std::fputs(run.out.c_str(), stdout);
    std::fflush(stdout);
    std::fputs(run.err.c_str(), stderr);
}

// Ends as the judge run ended: its status, or a line naming its signal.
[[noreturn]] void exitAsRun(const JudgeRun &run) {
    if (run.signal != 0) {
        std::fprintf(stderr, "El juez termino por la senal %d (%s)\n", run.signal,
                     strsignal(run.signal));
        std::exit(128 + run.signal);
    }
    std::exit(run.status);
}

// Runs the project's own judge with "ref" and keeps its time in refFile,
// with buildId beside it in idFile.
void recordReference(const std::string &refJudge, const std::string &refFile,
                     const std::string &idFile, const std::string &buildId) {
    std::printf("Midiendo la referencia de esta compilacion en %s\n", refFile.c_str());
    std::fflush(stdout);
    JudgeRun run = judging::startJudge(refJudge, {"ref"});
    judging::finishJudge(run);
    if (run.status != 0 || !judging::parseReferenceText(run.refFile)) {
        printRun(run);
        std::fputs("La solucion de referencia no paso el juez: no hay referencia\n", stderr);
        exitAsRun(run);
    }
    writeWhole(refFile, run.refFile);
    writeWhole(idFile, buildId + "\n");
    std::printf("Referencia en %s: %d milisegundos\n", refFile.c_str(),
                *judging::parseReferenceText(run.refFile));
}

// Returns the recorded reference, recording it first when it is missing or
// was measured by another build; a file that holds anything but a valid time
// ends the run with status 2.
int32_t loadReference(const std::string &refJudge, const std::string &dir,
                      const std::string &buildId) {
    std::string refFile = dir + "/tiempo-ref.txt";
    std::string idFile = dir + "/tiempo-ref.build";
    if (!std::filesystem::exists(refFile) || judging::readFile(idFile) != buildId + "\n") {
        recordReference(refJudge, refFile, idFile, buildId);
    }
    std::optional<int32_t> refMs = judging::parseReferenceText(judging::readFile(refFile));
    if (!refMs) {
        std::fprintf(stderr,
                     "El archivo de referencia %s no tiene un tiempo valido (un entero positivo y "
                     "un salto de linea): borrelo o grabelo de nuevo con make ref\n",
                     refFile.c_str());
        std::exit(2);
    }
    return *refMs;
}

bool isTooSlow(const JudgeRun &run) { return run.status == 1 && run.err == kTooSlow; }

int judge(const std::string &refJudge, const std::string &solutionJudge, const std::string &dir,
          const std::string &buildId) {
    int32_t recordedMs = loadReference(refJudge, dir, buildId);
    std::string stopArg = std::to_string(kStopFactor * recordedMs);

    // Pairs run at once as far as the cores allow, two cores a pair.
    long pairsAtOnce = std::clamp(sysconf(_SC_NPROCESSORS_ONLN) / 2, 1L, long{kRounds});
    std::vector<judging::Round> rounds;
    bool stopped = false;
    for (int first = 1; first <= kRounds && !stopped; first += static_cast<int>(pairsAtOnce)) {
        int count = std::min(kRounds - first + 1, static_cast<int>(pairsAtOnce));
        std::vector<JudgeRun> solutions, references;
        for (int i = 0; i < count; ++i) {
            solutions.push_back(judging::startJudge(solutionJudge, {stopArg}));
            references.push_back(judging::startJudge(refJudge, {}));
        }
        for (JudgeRun &solution : solutions) {
            judging::finishJudge(solution);
            if (solution.status != 0 && !isTooSlow(solution)) {
                for (JudgeRun &run : solutions) judging::abandonJudge(run);
                for (JudgeRun &run : references) judging::abandonJudge(run);
                printRun(solution);
                exitAsRun(solution);
            }
        }
        for (JudgeRun &reference : references) {
            judging::finishJudge(reference);
            if (reference.status != 0) {
                printRun(reference);
                std::fputs("La solucion de referencia no paso el juez\n", stderr);
                exitAsRun(reference);
            }
        }
        if (first == 1) std::fputs(judging::beforeBenchmarkResult(solutions[0].out).c_str(), stdout);
        for (int i = 0; i < count; ++i) {
            judging::Round round{judging::parseTimeMs(references[i].out),
                                 judging::parseTimeMs(solutions[i].out)};
            rounds.push_back(round);
            // Stopped early, the judged run is far too slow whatever the rounds left.
            bool early = judging::wasStopped(solutions[i].out);
            stopped = stopped || early;
            std::printf("Medicion %d de %d: referencia %d ms, solucion %d ms%s\n", first + i,
                        kRounds, round.refMs, round.solutionMs, early ? " o mas (detenida)" : "");
        }
        std::fflush(stdout);
    }

    judging::Round chosen = judging::leastOfEach(rounds);
    int32_t overheadPct = harness::computeOverheadPct(chosen.solutionMs, chosen.refMs);
    std::printf("Tiempo = %d milisegundos\n", chosen.solutionMs);
    std::printf("Tiempo de referencia = %d milisegundos\n", chosen.refMs);
    std::printf("Porcentaje de sobrecosto de asignarPrev: %d %%\n", overheadPct);
    if (overheadPct > harness::kThresholdPct) {
        std::fflush(stdout);
        std::fputs(kTooSlow, stderr);
        return 1;
    }
    std::puts("Felicitaciones: su solucion es correcta y eficiente");
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 5 && std::strcmp(argv[1], "ref") == 0) {
        std::string dir = argv[3];
        recordReference(argv[2], dir + "/tiempo-ref.txt", dir + "/tiempo-ref.build", argv[4]);
        return 0;
    }
    if (argc == 6 && std::strcmp(argv[1], "judge") == 0) return judge(argv[2], argv[3], argv[4], argv[5]);
    usage();
}
