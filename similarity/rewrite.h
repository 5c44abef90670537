// A submission's tokens rewritten before they are compared, so that what a
// student hiding a copy changes reads the same: a helper inlined or
// extracted, state threaded through a recursion as a parameter or kept
// outside it, for made while, a pointer made a reference. Each rewrite is a
// pure function of the tokens; every token keeps the line it came from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace similarity {

// One token as the lexer read it: clang's kind, an identifier's spelling
// (empty for every other kind), and the line it starts on.
struct Lexeme {
    uint16_t kind;
    std::string name;
    uint32_t line;
};

// Bounds that keep a hostile file's rewrites near linear: the most calls
// inlined in one file and how many times its length it may grow to, the
// most functions a file may have for its calls to be inlined, its uncalled
// functions or its parameters dropped, and the most loops rewritten or
// lambdas lifted.
constexpr size_t kMostInlined = 64;
constexpr size_t kMostGrowth = 4;
constexpr size_t kMostFunctions = 64;
constexpr size_t kMostRewrites = 256;
// A file of more tokens than this is compared as written, but for plainAccess.
constexpr size_t kMostRewritten = 20000;

// Returns lexemes with every lambda that a statement `... name = [..](..) {..};`
// defines made a function `void name(..) {..}` after the file's code (the
// first kMostRewrites of them).
std::vector<Lexeme> liftLambdas(std::vector<Lexeme> lexemes);

// Returns lexemes with every call of a function of the file that is not
// recursive and whose calls all stand as statements (or that only returns an
// expression) replaced by its body, its parameters replaced by the call's
// arguments and a last `return;` dropped; such a function's definition and
// every prototype of a function the file defines are dropped. At most
// kMostInlined calls are inlined, and never past kMostGrowth times the
// input's length.
std::vector<Lexeme> inlineCalls(std::vector<Lexeme> lexemes);

// Returns lexemes without the functions that neither asignarPrev nor main
// reaches through the names in their bodies (nor code outside every
// function names): dead code; lexemes as they are when neither is defined
// or the file has more than kMostFunctions functions.
std::vector<Lexeme> withoutUncalled(std::vector<Lexeme> lexemes);

// Returns lexemes with malloc and calloc (and a cast before them) written
// `new`, `new T` as `new`, and `free(p)` as `delete p`: C's heap as C++'s.
std::vector<Lexeme> allocationsAsNew(std::vector<Lexeme> lexemes);

// Returns lexemes with every parameter that a recursive function only passes
// on unchanged to itself (the same name in the same place of every call)
// dropped from its parameters and from every call of it (none in a file of
// more than kMostFunctions functions).
std::vector<Lexeme> dropThreadedParameters(std::vector<Lexeme> lexemes);

// Returns lexemes without the statements of a variable declared `int name =
// ...;` (or long, unsigned) whose value nothing else reads: its declaration,
// its stores of values without names or calls, and the `if`s on it alone
// whose bodies only store to it.
std::vector<Lexeme> withoutDeadStores(std::vector<Lexeme> lexemes);

// Returns lexemes with every `for (a; b; c) s` written `a; while (b) { s c; }`
// (`while (1)` for no b), the first kMostRewrites of them.
std::vector<Lexeme> forAsWhile(std::vector<Lexeme> lexemes);

// Returns lexemes without `*` and `&` (a pointer, a reference, an address or
// a dereference read alike) and without the parentheses around a lone name.
std::vector<Lexeme> plainAccess(std::vector<Lexeme> lexemes);

// Returns lexemes with the declarations and definitions at depth 0 sorted
// by their tokens' kinds (a member's by its name too), so that the order of
// a file's functions does not show.
std::vector<Lexeme> inCodeOrder(std::vector<Lexeme> lexemes);

// Returns lexemes (at most kMostRewritten) without `static`, through
// allocationsAsNew, liftLambdas, inlineCalls, withoutUncalled,
// dropThreadedParameters, withoutDeadStores, forAsWhile, plainAccess and
// inCodeOrder, in that order.
std::vector<Lexeme> rewrite(std::vector<Lexeme> lexemes);

}  // namespace similarity
