// A submission's source as the similarity pass reads it: clang's raw lexer
// over the file's bytes alone, with no preprocessor, so that nothing a file
// names (an #include, __has_include) is ever opened; each token normalised
// so that names, literals, comments and layout do not tell copies apart.
#pragma once

#include <string>
#include <vector>

#include "similarity/tokens.h"

namespace similarity {

// Returns the normalised tokens of source, read as C++17 (C's words are
// identifiers there, or keywords that it shares): clang's kind of each,
// every identifier one code (but a member named as a field of Node, each
// field its own) and every literal another, NULL and nullptr one, true,
// false and bool identifiers (C's are macros), `struct` none; comments,
// preprocessor directives, whitespace and statements that only print
// (printf, std::cout and the like: debug lines) leave no token; and what a
// copier changes undone first (rewrite.h).
std::vector<Token> lexSource(const std::string &source);

}  // namespace similarity
