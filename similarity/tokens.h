// The tokens of a submission as the similarity pass compares them, and
// their one line of text, which the lexer's child writes and the grader's
// reports keep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace similarity {

// One normalised token (lex.h): its code and the line it starts on, from 1.
struct Token {
    uint16_t code;
    uint32_t line;
};

// The highest code a token may have: clang's kinds are fewer.
constexpr unsigned kMostCode = 4095;

// Returns tokens as one line of text, "code,line code,line ...".
std::string writeTokens(const std::vector<Token> &tokens);

// Returns the tokens that writeTokens wrote; throws std::runtime_error for
// anything else.
std::vector<Token> readTokens(const std::string &line);

}  // namespace similarity
