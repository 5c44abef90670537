// make judge's exit status for each verdict class.
#pragma once

#include <string>

namespace judging {

// make judge's status for a class that its own output does not give.
constexpr int kLimitStatus = 3;      // limite_excedido
constexpr int kNoVerdictStatus = 4;  // sin_veredicto
constexpr int kSuspectStatus = 5;    // sospechosa

// Returns make judge's exit status for a judged run of class verdict that
// ended with status or by signal: 0 only for correcta; the judge's own
// status for its own verdicts (a failed check, too slow); 128 plus the
// signal for a crash; the class's own status otherwise.
int exitStatusOf(const std::string &verdict, int status, int signal);

// Returns whether the judge's own output already states the class, so that
// make judge adds no line of its own.
bool judgeStatesClass(const std::string &verdict);

}  // namespace judging
