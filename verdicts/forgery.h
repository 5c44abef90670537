// Forgery read from outside before a solution runs: what its object refers
// to and defines against what the judge's own code calls and defines (the
// calls and definitions through which code inside the judge's process could
// forge what the judge prints or measures), and inline assembly and what
// hides from the memory check in its source. A solution with any finding is
// sospechosa.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "verdicts/classify.h"

namespace verdicts {

/*
 * The global symbols of one object or archive as nm -P lists them, mangled
 * (without -C): one token each, the same spelling on both sides of a link.
 * A name may be in both sets when an archive's members refer to each other.
 * weak holds the defined names whose every definition is weak (W, V, u:
 * inline functions and template instances that each unit may emit).
 */
struct ObjectSymbols {
    std::set<std::string> defined;    // defined here, weakly or not
    std::set<std::string> undefined;  // referred to, defined elsewhere
    std::set<std::string> weak;       // defined, but only weakly
};

/*
 * What the judge's own code (its archives and objects, without the
 * solution) calls and defines. asignarPrev is in neither set.
 */
struct JudgeSymbols {
    std::set<std::string> calls;    // its undefined symbols: the C and C++ libraries'
    std::set<std::string> defines;  // its strong definitions
};

/*
 * One reason to look at a solution: name is the symbol (or the keyword of
 * inline assembly) and reason says in a few words why it matters.
 */
struct Finding {
    std::string name;
    std::string reason;
};

// Returns the symbols of the output of nm -P over one or more objects or
// archives; lines that name an archive member, or are blank, are skipped.
ObjectSymbols parseNm(const std::string &nmOutput);

// Returns what the judge calls and defines, from the nm -P output of its
// archives and objects.
JudgeSymbols judgeSymbols(const std::string &nmOutput);

// Returns the findings of a solution's object, in name order: every call
// that ends or creates processes, handles signals, reads clocks or reaches
// the system directly, every definition of a symbol the judge calls or
// defines, every reference to a symbol that only the judge defines, and
// every symbol of the sanitizers' run time, referred to or defined.
std::vector<Finding> symbolFindings(const ObjectSymbols &object, const JudgeSymbols &judge);

// Returns one finding per line of source that holds the keyword asm, __asm
// or __asm__ outside comments, string and character literals.
std::vector<Finding> inlineAssembly(const std::string &source);

// Returns one finding per line of source that names, outside comments,
// string and character literals, what tells the memory-checked build from
// the judge's or leaves code unchecked there (__SANITIZE_..., __has_feature,
// no_sanitize..., the sanitizers' __asan_..., __sanitizer_... and the like),
// each named by that fixed prefix, never by the file's own bytes.
std::vector<Finding> sanitizerNames(const std::string &source);

// Returns what is read from a solution's source: inlineAssembly, then
// sanitizerNames.
std::vector<Finding> sourceFindings(const std::string &source);

// What the diagnostic of a run made sospechosa by its findings begins with.
constexpr char kFindingsLead[] = "lo que la solucion llama o define: ";

// Returns the findings as one diagnostic line: "name (reason), ...".
std::string describeFindings(const std::vector<Finding> &findings);

// Returns what the judge's own archives call and define, read with nm from
// those that kit (a build's asignarprev-build-judge) links.
JudgeSymbols readJudgeSymbols(const std::string &kit, const std::string &tempRoot);

// Returns the findings of a solution from the output nmOut of its
// symbolsJob and its source file source, against judge.
std::vector<Finding> findingsOf(const std::string &nmOut, const std::string &source, const JudgeSymbols &judge);

// Returns the findings of the solution whose object is at object and whose
// source file is source, against judge: symbolsJob run at once, then findingsOf.
std::vector<Finding> readFindings(const std::string &object, const std::string &source, const JudgeSymbols &judge,
                                  const std::string &tempRoot);

// Returns one warning text for each finding.
std::vector<std::string> findingWarnings(const std::vector<Finding> &findings);

// Makes outcome sospechosa, naming the findings, when there are any.
void flagFindings(Outcome &outcome, const std::vector<Finding> &findings);

}  // namespace verdicts
