// What one judge run means: the verdict class and what the reports say of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace grading {

/*
 * What the grader saw of one judge run, from outside the process. A run that
 * a limit ended has limit set and, having been killed, a signal.
 */
struct RunRecord {
    int status = -1;    // exit status, or -1 when a signal ended it
    int signal = 0;     // the signal that ended it, or 0
    std::string limit;  // the grader's limit that fired ("tiempo_real",
                        // "tiempo_cpu", "memoria", "salida"), or ""
    std::string out;    // standard output as captured (line-buffered)
    std::string err;    // standard error
    int64_t cpuMs = 0;  // user CPU time of the process, from its rusage
};

/*
 * A submission's verdict. verdict is one of the classes below; the optional
 * figures are absent where the run did not print them.
 */
struct Outcome {
    std::string verdict;                 // correcta, demasiado_lenta, incorrecta,
                                         // error_de_ejecucion, limite_excedido,
                                         // no_compila, sin_veredicto, sospechosa,
                                         // sin_solucion
    std::optional<int64_t> overheadPct;  // the judge's overhead line
    std::optional<int64_t> timeMs;       // the judge's time line
    std::string limit;                   // for limite_excedido: which limit
    std::string caseTitle;               // last title line the judge printed
    std::string diagnostic;              // the judge's line, or the grader's
    int64_t extraLines = 0;              // lines that the solution printed
    std::vector<std::string> extraOutput;  // the first kExtraOutputLines of them
};

// How many of the lines that a solution prints the reports keep.
constexpr size_t kExtraOutputLines = 20;

// The printed time may differ from the measured user CPU time by this much
// plus kSuspectFraction of the measured time before a run is suspect: the
// measured time also covers the checks before the benchmark and the start.
constexpr int64_t kSuspectSlackMs = 300;
constexpr double kSuspectFraction = 0.10;

// Returns the time of the judge's "Tiempo = N milisegundos" line in out, or 0
// when there is none (the judge omits it for 0 ms).
int32_t printedTimeMs(const std::string &out);

// Returns the verdict of a run of the judge against refMs.
Outcome classifyRun(const RunRecord &run, int32_t refMs);

/*
 * What a run of the extended checks (asignarprev-extra) says: correcta with
 * the profile's two figures, or incorrecta with the reason.
 */
struct ExtraOutcome {
    std::string verdict;                // correcta or incorrecta
    std::string diagnostic;             // its line, or what ended it
    std::optional<double> linkRatio;    // "Enlazar cuesta R veces ..."
    std::optional<double> growthExponent;  // "Exponente de crecimiento: E"
};

// Returns what a run of the extended checks says.
ExtraOutcome classifyExtra(const RunRecord &run);

}  // namespace grading
