#include "similarity/tokens.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace similarity {

std::string writeTokens(const std::vector<Token> &tokens) {
    std::string line;
    for (const Token &token : tokens) {
        if (!line.empty()) line += ' ';
        line += std::to_string(token.code) + "," + std::to_string(token.line);
    }
    return line;
}

std::vector<Token> readTokens(const std::string &line) {
    std::vector<Token> tokens;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        unsigned code = 0, at = 0;
        char comma = 0, rest = 0;
        if (std::sscanf(word.c_str(), "%u%c%u%c", &code, &comma, &at, &rest) != 3 || comma != ',' || code > kMostCode ||
            at == 0) {
            throw std::runtime_error("no es una lista de símbolos: " + word);
        }
        tokens.push_back({static_cast<uint16_t>(code), at});
    }
    return tokens;
}

}  // namespace similarity
