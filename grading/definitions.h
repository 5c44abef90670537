// What a C or C++ file defines, read by lexing its bytes alone: which of a
// folder's files is the solution and which the student's own tests.
#pragma once

#include <string>

namespace grading {

/*
 * What the top of a file defines, as a lexer sees it: nothing is compiled,
 * run or included (a lexer reads no header and expands no macro), so a
 * name that a macro makes is not seen, and the grader never acts on a
 * submission's code outside the sandbox. Comments, string and character
 * literals (raw strings too) and preprocessor lines are skipped; a
 * definition is the name, a parenthesised list, perhaps words (const,
 * noexcept), then a '{'.
 */
struct Definitions {
    bool asignarPrev = false;
    bool main = false;
};

// Returns what source defines.
Definitions definitionsIn(const std::string &source);

}  // namespace grading
