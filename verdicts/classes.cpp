#include "verdicts/classes.h"

#include <iterator>

namespace verdicts {
namespace {

// Returns whether verdict is one of Verdict's values: the compiler names a
// class that this switch lacks.
constexpr bool isVerdict(Verdict verdict) {
    switch (verdict) {
        case Verdict::kCorrecta:
        case Verdict::kDemasiadoLenta:
        case Verdict::kIncorrecta:
        case Verdict::kErrorDeEjecucion:
        case Verdict::kErrorDeMemoria:
        case Verdict::kLimiteExcedido:
        case Verdict::kNoCompila:
        case Verdict::kSinVeredicto:
        case Verdict::kSospechosa:
        case Verdict::kSinSolucion:
            return true;
    }
    return false;
}

// Returns whether every class has its row at its place in the enum, and
// the table no row more.
constexpr bool tableInEnumOrder() {
    size_t rows = std::size(kVerdictClasses);
    for (size_t row = 0; row < rows; ++row) {
        if (static_cast<size_t>(kVerdictClasses[row].verdict) != row) return false;
    }
    for (int value = 0; value < 64; ++value) {
        if (isVerdict(static_cast<Verdict>(value)) != (static_cast<size_t>(value) < rows)) return false;
    }
    return true;
}
static_assert(tableInEnumOrder(), "kVerdictClasses holds one row for each class, in the enum's order");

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
