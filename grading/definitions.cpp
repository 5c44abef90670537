#include "grading/definitions.h"

#include <cctype>
#include <vector>

namespace grading {
namespace {

bool identifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Returns the index after the quoted literal that starts at i (its opening
// quote), escapes skipped; the end of text where it stays open.
size_t pastQuoted(const std::string &text, size_t i) {
    char quote = text[i];
    for (++i; i < text.size() && text[i] != quote && text[i] != '\n'; ++i) {
        if (text[i] == '\\') ++i;
    }
    return i < text.size() ? i + 1 : text.size();
}

// Returns the index after the raw string whose '"' is at i: R"delim( ... )delim".
size_t pastRaw(const std::string &text, size_t i) {
    size_t open = text.find('(', i);
    if (open == std::string::npos) return text.size();
    std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
    size_t end = text.find(close, open);
    return end == std::string::npos ? text.size() : end + close.size();
}

// Returns the index after the preprocessor line that starts at i, its
// continued lines included.
size_t pastDirective(const std::string &text, size_t i) {
    while (i < text.size() && text[i] != '\n') {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++i;
    }
    return i;
}

// Returns the tokens of text that matter for a definition: identifiers and
// single punctuation characters, everything else left out.
std::vector<std::string> tokensOf(const std::string &text) {
    std::vector<std::string> tokens;
    bool lineStart = true;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#' && lineStart) {
            i = pastDirective(text, i);
        } else if (text.compare(i, 2, "//") == 0) {
            i = pastDirective(text, i);  // a comment ends as a directive does: a '\' continues it
        } else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            lineStart = false;
        } else if (c == '"' || c == '\'') {
            i = pastQuoted(text, i);
            lineStart = false;
        } else if (identifierStart(c)) {
            size_t start = i;
            while (i < text.size() && identifierPart(text[i])) ++i;
            std::string word = text.substr(start, i - start);
            bool raw = i < text.size() && text[i] == '"' && !word.empty() && word.back() == 'R';
            if (raw) {
                i = pastRaw(text, i);
            } else if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                i = pastQuoted(text, i);  // a prefixed literal: L"...", u8"..."
            } else {
                tokens.push_back(word);
            }
            lineStart = false;
        } else {
            tokens.emplace_back(1, c);
            ++i;
            lineStart = false;
        }
    }
    return tokens;
}

// Returns whether tokens define name: name, '(' ... ')' balanced, words,
// then '{'; not a member of something (after '.', '->' or '::').
bool defines(const std::vector<std::string> &tokens, const std::string &name) {
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i] != name || tokens[i + 1] != "(") continue;
        if (i > 0 && (tokens[i - 1] == "." || tokens[i - 1] == ">" || tokens[i - 1] == ":")) continue;
        size_t j = i + 1;
        for (int depth = 0; j < tokens.size(); ++j) {
            if (tokens[j] == "(") ++depth;
            if (tokens[j] == ")" && --depth == 0) break;
        }
        for (++j; j < tokens.size() && identifierStart(tokens[j][0]); ++j) {
        }
        if (j < tokens.size() && tokens[j] == "{") return true;
    }
    return false;
}

}  // namespace

Definitions definitionsIn(const std::string &source) {
    std::vector<std::string> tokens = tokensOf(source);
    return {defines(tokens, "asignarPrev"), defines(tokens, "main")};
}

}  // namespace grading
