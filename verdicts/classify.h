// What a judge run means, read from outside: what was seen of the run, and
// the verdict class that the grader and make judge both give it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/process.h"
#include "verdicts/classes.h"

namespace verdicts {

/*
 * A run's verdict, from what a finished child showed of it: its status or
 * signal, the limit that fired, both streams and its CPU time. verdict is
 * one of the classes below; the optional figures are absent where the run
 * did not print them.
 */
struct Outcome {
    Verdict verdict = Verdict::kSinVeredicto;  // correcta, demasiado_lenta, incorrecta,
                                               // error_de_ejecucion, limite_excedido,
                                               // sin_veredicto, sospechosa
    std::optional<int64_t> overheadPct;        // the judge's overhead line
    std::optional<int64_t> timeMs;             // the judge's time line
    std::string limit;                         // for limite_excedido: which limit ("tiempo_real",
                                               // "tiempo_cpu", "memoria", "salida")
    std::string caseTitle;                     // last title line the judge printed
    std::string diagnostic;                    // the judge's line, or ours
    int64_t ownLines = 0;                      // lines that the solution printed
    std::vector<std::string> ownOutput;        // the first kOwnLinesKept of them
    std::vector<std::string> ownStderr;        // the first kOwnLinesKept it wrote on standard error
};

// How many of the lines that a solution prints on each stream are kept.
constexpr size_t kOwnLinesKept = 20;

// The printed time may differ from the measured user CPU time by this much
// plus kSuspectFraction of the measured time before a run is suspect: the
// measured time also covers the checks before the benchmark and the start.
constexpr int64_t kSuspectSlackMs = 300;
constexpr double kSuspectFraction = 0.10;

// Returns the name of signal as a crash's diagnostic gives it: SIGSEGV, or
// "senal N" for one without a name.
std::string signalName(int signal);

// Returns the verdict of a run of the judge that was given refMs. A checked
// run (run::Child::checked) has the judge's lines on its two streams and
// the solution's output apart.
Outcome classifyRun(const run::Child &run, int32_t refMs);

// Returns outcome, the verdict of a run whose standard output is out, judged
// against refMs rather than the argument it was given: a passed or too-slow
// run's overhead and verdict come from its time over refMs (a stopped run
// stays too slow, its time a bound); any other class stands.
Outcome againstReference(Outcome outcome, const std::string &out, int32_t refMs);

// Returns the one line, in the judge's style, that names outcome's class and
// why, for a class that the judge's own output does not state.
std::string verdictLine(const Outcome &outcome);

/*
 * What a run of the extended checks (asignarprev-extra) says: correcta with
 * the profile's two figures (from the checker's lines), or the class of a
 * run that fell short (shortRunOutcome: a crash is a crash wherever it
 * happens).
 */
struct ExtraOutcome {
    Verdict verdict = Verdict::kIncorrecta;  // correcta, sospechosa, error_de_ejecucion, sin_veredicto or incorrecta
    std::string diagnostic;                  // its line, or what ended it
    std::optional<double> linkRatio;         // "Enlazar cuesta R veces ..."
    std::optional<double> growthExponent;    // "Exponente de crecimiento: E"
};

// Returns what a run of the extended checks says.
ExtraOutcome classifyExtra(const run::Child &run);

// Returns the class of a run of the extended checks or of the
// memory-checked program that did not pass: sospechosa after a denied call
// or a line of the checker's that the run was altered, incorrecta for a
// limit or a failed check (its line), error_de_ejecucion for a signal,
// sin_veredicto for status 0 without the last lines (incomplete says so)
// or a program that ended before its last call.
Outcome shortRunOutcome(const run::Child &run, const std::string &incomplete);

// The case that a verdict of the extended checks names.
constexpr char kExtraCase[] = "Pruebas extendidas";

// Returns judged as the extended checks leave it: a run that passed the
// judge's checks (correcta or demasiado_lenta) and failed theirs takes
// their class, in kExtraCase with their diagnostic; any other stands.
Outcome withExtra(Outcome judged, const ExtraOutcome &extra);

// Returns make extra's class of a run of the extended checks: correcta when
// they passed, limite_excedido, error_de_ejecucion for a signal,
// sin_veredicto for status 0 without their whole output, and otherwise
// classifyExtra's class (incorrecta with their line when a check failed or
// the usage was wrong); in kExtraCase.
Outcome extraRunOutcome(const run::Child &run);

}  // namespace verdicts
