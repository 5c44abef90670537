// The judge kit that a grading or make judge compiles against, told apart
// from a solution's own fault: the kit says what it holds (its
// --contenido), which no submitted file can change.
#pragma once

#include <string>

#include "verdicts/forgery.h"

namespace verdicts {

/*
 * A judge kit as a grading reads it once, at its start: its script, what it
 * holds (content, "" when it cannot tell), its build id (the first line of
 * its --build) and what the judge's own code calls and defines.
 */
struct Kit {
    std::string script;
    std::string content;
    std::string build;
    JudgeSymbols symbols;
};

// Returns the kit whose script is at script, read once in temp; throws
// run::Fault when it cannot be run.
Kit readKit(const std::string &script, const std::string &temp);

// Returns what the kit whose script is at script holds, one hash, or "" when
// the script cannot tell (it is gone, or no kit's).
std::string kitContent(const std::string &script, const std::string &temp);

// Returns the one line that says that the kit at script changed or went
// during a grading or make judge.
std::string kitFaultLine(const std::string &script);

// Throws run::Fault, one line in Spanish, when content is not ""
// and the kit at script no longer holds it: a compile that failed then is
// the kit's fault, never the solution's.
void checkKitAfterFailure(const std::string &script, const std::string &content, const std::string &temp);

}  // namespace verdicts
