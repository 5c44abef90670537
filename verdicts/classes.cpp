/*
 * Answers what a verdict class implies: its name, the exit status it leads to and whether the
 * judge has already stated it. These answers come from one constant table, which is indexed by the
 * enum's value in one direction and scanned by name in the other. passedChecks alone compares the
 * verdict directly.
 */
#include "verdicts/classes.h"

namespace verdicts {

const VerdictClass kVerdictClasses[10] = {
    {Verdict::kCorrecta, "correcta", StatusRule::kZero, 0, true},
    {Verdict::kDemasiadoLenta, "demasiado_lenta", StatusRule::kJudges, 0, true},
    {Verdict::kIncorrecta, "incorrecta", StatusRule::kJudges, 0, true},
    {Verdict::kErrorDeEjecucion, "error_de_ejecucion", StatusRule::kSignal, 0, false},
    // Found by the memory-checked run, which the judge's own run cannot see.
    {Verdict::kErrorDeMemoria, "error_de_memoria", StatusRule::kOwn, 6, false},
    {Verdict::kLimiteExcedido, "limite_excedido", StatusRule::kOwn, 3, false},
    // make judge ends as the compiler did, before any run.
    {Verdict::kNoCompila, "no_compila", StatusRule::kJudges, 0, false},
    {Verdict::kSinVeredicto, "sin_veredicto", StatusRule::kOwn, 4, false},
    {Verdict::kSospechosa, "sospechosa", StatusRule::kOwn, 5, false},
    {Verdict::kSinSolucion, "sin_solucion", StatusRule::kJudges, 0, false},
};

namespace {

// Finds the row by position, without comparing its verdict field, so a row moved out of the enum's
// order would give one class the name and status of another.
const VerdictClass &classOf(Verdict verdict) { return kVerdictClasses[static_cast<size_t>(verdict)]; }

}  // namespace

const char *verdictName(Verdict verdict) { return classOf(verdict).name; }

// The match is exact, case included; an empty or unknown name gives nullopt.
std::optional<Verdict> verdictNamed(const std::string &name) {
    for (const VerdictClass &row : kVerdictClasses) {
        if (name == row.name) return row.verdict;
    }
    return std::nullopt;
}

// signal counts only under kSignal, where 11 gives 139, and status only under kJudges.
int exitStatusOf(Verdict verdict, int status, int signal) {
    const VerdictClass &row = classOf(verdict);
    switch (row.statusRule) {
        case StatusRule::kZero:
            return 0;
        case StatusRule::kSignal:
            return 128 + signal;
        case StatusRule::kOwn:
            return row.ownStatus;
        case StatusRule::kJudges:
            break;
    }
    return status;
}

bool judgeStatesClass(Verdict verdict) { return classOf(verdict).judgeStates; }

bool passedChecks(Verdict verdict) { return verdict == Verdict::kCorrecta || verdict == Verdict::kDemasiadoLenta; }

}  // namespace verdicts
