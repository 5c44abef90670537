// The verdict classes: the one list of them, and what make judge and the
// grader make of each. A class is a Verdict everywhere inside; its name
// appears only where a person or a file reads it (JSON, CSV, the page, the
// feedback, the policy file, a printed line).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace verdicts {

// Every class, in the order in which the reports count them.
enum class Verdict {
    kCorrecta,
    kDemasiadoLenta,
    kIncorrecta,
    kErrorDeEjecucion,
    kErrorDeMemoria,
    kLimiteExcedido,
    kNoCompila,
    kSinVeredicto,
    kSospechosa,
    kSinSolucion,
};

// How make judge's exit status follows from a judged run of a class.
enum class StatusRule {
    kZero,    // 0: the one class that passes
    kJudges,  // the judge's own status (its check or its threshold)
    kSignal,  // 128 plus the signal that ended the run
    kOwn,     // the class's own status, for a class the judge cannot give
};

/*
 * One class. ownStatus is make judge's status when statusRule is kOwn, and
 * 0 otherwise; judgeStates says whether the judge's own output already
 * states the class, so that make judge adds no line of its own.
 */
struct VerdictClass {
    Verdict verdict;
    const char *name;
    StatusRule statusRule;
    int ownStatus;
    bool judgeStates;
};

// The classes, one row each, in the enum's order: verdictName and the
// others index it by the enum (checked in classes.cpp).
// clang-format off
inline constexpr VerdictClass kVerdictClasses[] = {
    {Verdict::kCorrecta,         "correcta",           StatusRule::kZero,   0, true},
    {Verdict::kDemasiadoLenta,   "demasiado_lenta",    StatusRule::kJudges, 0, true},
    {Verdict::kIncorrecta,       "incorrecta",         StatusRule::kJudges, 0, true},
    {Verdict::kErrorDeEjecucion, "error_de_ejecucion", StatusRule::kSignal, 0, false},
    // Found by the memory-checked run, which the judge's own run cannot see.
    {Verdict::kErrorDeMemoria,   "error_de_memoria",   StatusRule::kOwn,    6, false},
    {Verdict::kLimiteExcedido,   "limite_excedido",    StatusRule::kOwn,    3, false},
    // make judge ends as the compiler did, before any run.
    {Verdict::kNoCompila,        "no_compila",         StatusRule::kJudges, 0, false},
    {Verdict::kSinVeredicto,     "sin_veredicto",      StatusRule::kOwn,    4, false},
    {Verdict::kSospechosa,       "sospechosa",         StatusRule::kOwn,    5, false},
    {Verdict::kSinSolucion,      "sin_solucion",       StatusRule::kJudges, 0, false},
};
// clang-format on

// Returns the name of verdict, as reports and files write it.
const char *verdictName(Verdict verdict);

// Returns the class whose name is name, or nothing.
std::optional<Verdict> verdictNamed(const std::string &name);

// Returns make judge's exit status for a judged run of class verdict that
// ended with status or by signal.
int exitStatusOf(Verdict verdict, int status, int signal);

// Returns whether the judge's own output already states verdict.
bool judgeStatesClass(Verdict verdict);

// Returns whether a run of class verdict passed every check, its speed
// aside: correcta or demasiado_lenta, the two that its time decides.
bool passedChecks(Verdict verdict);

}  // namespace verdicts
