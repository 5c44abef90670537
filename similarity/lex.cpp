#include "similarity/lex.h"

#include <clang/Basic/IdentifierTable.h>
#include <clang/Basic/LangOptions.h>
#include <clang/Basic/TokenKinds.h>
#include <clang/Lex/Lexer.h>
#include <clang/Lex/Token.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "similarity/rewrite.h"

namespace similarity {
namespace {

// Every literal takes this code, and every identifier tok::identifier's.
constexpr clang::tok::TokenKind kLiteral = clang::tok::numeric_constant;

// The fields of the course's Node: names no student chose, so that a member
// of those names keeps a code of its own, kFieldCode and on (above clang's
// kinds, below kMostCode).
const std::string kFields[] = {"x", "left", "right", "prev", "next"};
constexpr unsigned kFieldCode = 4000;
static_assert(clang::tok::NUM_TOKENS < kFieldCode && kFieldCode + 5 <= kMostCode);

clang::LangOptions cxx17() {
    clang::LangOptions options;
    options.CPlusPlus = options.CPlusPlus11 = options.CPlusPlus14 = options.CPlusPlus17 = 1;
    options.Bool = options.LineComment = options.Digraphs = 1;
    return options;
}

// Returns kind as a copy would be told apart by it: C's and C++'s spellings
// of the same thing (NULL and nullptr, a bool of <stdbool.h>) are one, and
// `struct` before a type's name, which C needs and C++ does not, is none
// (tok::unknown's code is never returned for it: it is dropped).
clang::tok::TokenKind normalised(clang::tok::TokenKind kind) {
    switch (kind) {
        case clang::tok::kw_nullptr:
        case clang::tok::kw_true:
        case clang::tok::kw_false:
        case clang::tok::kw_bool:
        case clang::tok::kw__Bool:
            return clang::tok::identifier;
        default:
            break;
    }
    if (clang::tok::isLiteral(kind)) return kLiteral;
    return kind;
}

// Returns whether a statement that begins with name only prints: a debug
// line, which says nothing of a copy.
bool printsAlone(llvm::StringRef name) {
    static const char *const kPrinters[] = {"printf", "fprintf", "puts", "putchar", "fputs", "cout", "cerr", "clog"};
    for (const char *printer : kPrinters) {
        if (name == printer) return true;
    }
    return false;
}

// Returns whether the next token of tokens begins a statement (or is
// std::'s name after ::, where std begins one).
bool statementStarts(const std::vector<Lexeme> &tokens) {
    size_t n = tokens.size();
    if (n >= 2 && tokens[n - 1].kind == clang::tok::coloncolon) n -= 2;
    if (n == 0) return true;
    uint16_t before = tokens[n - 1].kind;
    return before == clang::tok::semi || before == clang::tok::l_brace || before == clang::tok::r_brace ||
           before == clang::tok::r_paren;
}

// Returns the lexemes of source: comments, directives and statements that
// only print left out, `struct` too, keywords by their kinds.
std::vector<Lexeme> lexemesOf(const std::string &source) {
    static const clang::LangOptions options = cxx17();
    clang::IdentifierTable words(options);
    // The raw lexer needs the byte after the buffer to be 0: a std::string's is.
    const char *begin = source.c_str();
    clang::Lexer lexer(clang::SourceLocation(), options, begin, begin, begin + source.size());
    std::vector<size_t> lineStarts = {0};
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\n') lineStarts.push_back(i + 1);
    }
    std::vector<Lexeme> tokens;
    bool inDirective = false;
    // Within a statement that prints (from its first token to its ;), and
    // how deep in parentheses and braces.
    bool inPrint = false;
    int depth = 0;
    clang::Token token;
    for (bool last = false; !last;) {
        last = lexer.LexFromRawLexer(token);
        if (token.is(clang::tok::eof)) break;
        // A directive runs from a # that starts a line to the next line
        // that does not continue it.
        if (token.isAtStartOfLine()) inDirective = token.is(clang::tok::hash);
        if (inDirective) continue;
        clang::tok::TokenKind kind = token.getKind();
        if (kind == clang::tok::comment) continue;
        if (inPrint) {
            if (kind == clang::tok::l_paren || kind == clang::tok::l_brace) ++depth;
            if (kind == clang::tok::r_paren || kind == clang::tok::r_brace) --depth;
            if ((kind == clang::tok::semi && depth <= 0) || depth < 0) inPrint = false;
            continue;
        }
        if (kind == clang::tok::raw_identifier) {
            if (printsAlone(token.getRawIdentifier()) && statementStarts(tokens)) {
                // std::cout's std and :: are the statement's too.
                if (tokens.size() >= 2 && tokens.back().kind == clang::tok::coloncolon)
                    tokens.resize(tokens.size() - 2);
                inPrint = true;
                depth = 0;
                continue;
            }
            kind = words.get(token.getRawIdentifier()).getTokenID();
        }
        std::string name = kind == clang::tok::identifier ? token.getRawIdentifier().str() : "";
        if (kind == clang::tok::kw_struct) continue;
        // A raw lexer's locations are offsets from its file's, here 0.
        size_t offset = token.getLocation().getRawEncoding();
        auto line = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin();
        tokens.push_back({static_cast<uint16_t>(kind), name, static_cast<uint32_t>(line)});
    }
    return tokens;
}

}  // namespace

std::vector<Token> lexSource(const std::string &source) {
    std::vector<Token> tokens;
    std::vector<Lexeme> lexemes = rewrite(lexemesOf(source));
    for (size_t i = 0; i < lexemes.size(); ++i) {
        const Lexeme &x = lexemes[i];
        auto field = std::find(std::begin(kFields), std::end(kFields), x.name);
        bool member = i > 0 && (lexemes[i - 1].kind == clang::tok::arrow || lexemes[i - 1].kind == clang::tok::period);
        if (x.kind == clang::tok::identifier && member && field != std::end(kFields)) {
            tokens.push_back({static_cast<uint16_t>(kFieldCode + (field - std::begin(kFields))), x.line});
        } else {
            tokens.push_back({static_cast<uint16_t>(normalised(static_cast<clang::tok::TokenKind>(x.kind))), x.line});
        }
    }
    return tokens;
}

}  // namespace similarity
