// The rewrites find a file's functions from its tokens alone, with no
// parser: at brace depth 0, a name, a parenthesised list and a braced body
// make a definition; the same with `;` for a body makes a prototype. That
// reads the C and C++ that students write for one function; what it
// misreads (a macro, a template) it leaves as it was, so a file that fools
// it is only compared as written.
#include "similarity/rewrite.h"

#include <clang/Basic/TokenKinds.h>

#include <algorithm>
#include <map>
#include <set>

namespace similarity {
namespace {

using Lexemes = std::vector<Lexeme>;
constexpr size_t kNone = static_cast<size_t>(-1);

bool is(const Lexemes &l, size_t i, clang::tok::TokenKind kind) { return i < l.size() && l[i].kind == kind; }

// Returns the index of the bracket that closes the one at open, or kNone.
size_t closing(const Lexemes &l, size_t open) {
    clang::tok::TokenKind left = static_cast<clang::tok::TokenKind>(l[open].kind), right;
    if (left == clang::tok::l_paren) {
        right = clang::tok::r_paren;
    } else if (left == clang::tok::l_brace) {
        right = clang::tok::r_brace;
    } else if (left == clang::tok::l_square) {
        right = clang::tok::r_square;
    } else {
        return kNone;
    }
    int depth = 0;
    for (size_t i = open; i < l.size(); ++i) {
        if (l[i].kind == left) ++depth;
        if (l[i].kind == right && --depth == 0) return i;
    }
    return kNone;
}

// A function's definition or prototype: [begin, end] holds it whole, from
// its first specifier; its parameters lie between open and close; a
// definition's body between bodyOpen and end (kNone for a prototype).
struct Function {
    std::string name;
    size_t begin, at, open, close, bodyOpen, end;
};

// Returns the definitions and prototypes at brace depth 0, in order.
std::vector<Function> functions(const Lexemes &l) {
    std::vector<Function> found;
    size_t begin = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        if (is(l, i, clang::tok::semi)) {
            begin = i + 1;
        } else if (is(l, i, clang::tok::l_brace)) {
            // A struct's or an initialiser's braces: not a function's.
            size_t end = closing(l, i);
            if (end == kNone) break;
            i = end;
        } else if (is(l, i, clang::tok::identifier) && is(l, i + 1, clang::tok::l_paren)) {
            size_t close = closing(l, i + 1);
            if (close == kNone) break;
            if (is(l, close + 1, clang::tok::l_brace)) {
                size_t end = closing(l, close + 1);
                if (end == kNone) break;
                found.push_back({l[i].name, begin, i, i + 1, close, close + 1, end});
                i = end;
                begin = end + 1;
            } else if (is(l, close + 1, clang::tok::semi)) {
                found.push_back({l[i].name, begin, i, i + 1, close, kNone, close + 1});
                i = close + 1;
                begin = i + 1;
            } else {
                i = close;
            }
        }
    }
    return found;
}

// Returns where the parts of [from, to) that commas at depth 0 separate
// begin and end (none when it is empty or only `void`): a part ends at its
// comma, or at to.
std::vector<std::pair<size_t, size_t>> partRanges(const Lexemes &l, size_t from, size_t to) {
    std::vector<std::pair<size_t, size_t>> parts;
    if (from >= to || (to - from == 1 && is(l, from, clang::tok::kw_void))) return parts;
    parts.emplace_back(from, to);
    int depth = 0;
    for (size_t i = from; i < to; ++i) {
        clang::tok::TokenKind k = static_cast<clang::tok::TokenKind>(l[i].kind);
        if (k == clang::tok::l_paren || k == clang::tok::l_square || k == clang::tok::l_brace) ++depth;
        if (k == clang::tok::r_paren || k == clang::tok::r_square || k == clang::tok::r_brace) --depth;
        if (k == clang::tok::comma && depth == 0) {
            parts.back().second = i;
            parts.emplace_back(i + 1, to);
        }
    }
    return parts;
}

// Returns the parts of [from, to) that commas at depth 0 separate, as
// partRanges finds them.
std::vector<Lexemes> listParts(const Lexemes &l, size_t from, size_t to) {
    std::vector<Lexemes> parts;
    for (auto [begin, end] : partRanges(l, from, to)) {
        parts.emplace_back(l.begin() + static_cast<long>(begin), l.begin() + static_cast<long>(end));
    }
    return parts;
}

// Returns the name a parameter's declaration declares: its last identifier.
std::string parameterName(const Lexemes &declaration) {
    for (auto it = declaration.rbegin(); it != declaration.rend(); ++it) {
        if (it->kind == clang::tok::identifier) return it->name;
    }
    return "";
}

// Returns whether the argument in range is one token named name, but for
// `*` and `&`: a parameter passed on as it came.
bool passesOn(const Lexemes &l, std::pair<size_t, size_t> range, const std::string &name) {
    size_t count = 0;
    bool same = false;
    for (size_t i = range.first; i < range.second; ++i) {
        if (l[i].kind == clang::tok::star || l[i].kind == clang::tok::amp) continue;
        ++count;
        same = l[i].name == name;
    }
    return count == 1 && same;
}

// Returns whether l[i] is a call of name: the name, not a member's, and `(`.
bool callsAt(const Lexemes &l, size_t i, const std::string &name) {
    return is(l, i, clang::tok::identifier) && l[i].name == name && is(l, i + 1, clang::tok::l_paren) &&
           !(i > 0 && (is(l, i - 1, clang::tok::arrow) || is(l, i - 1, clang::tok::period)));
}

// Returns whether the body of f calls g.
bool bodyCalls(const Lexemes &l, const Function &f, const std::string &g) {
    for (size_t i = f.bodyOpen; i < f.end; ++i) {
        if (callsAt(l, i, g)) return true;
    }
    return false;
}

// Returns the names of the definitions that can reach themselves through calls.
std::set<std::string> recursive(const Lexemes &l, const std::vector<Function> &defined) {
    std::map<std::string, std::set<std::string>> calls;
    for (const Function &f : defined) {
        for (const Function &g : defined) {
            if (bodyCalls(l, f, g.name)) calls[f.name].insert(g.name);
        }
    }
    std::set<std::string> cyclic;
    for (const Function &f : defined) {
        std::set<std::string> seen;
        std::vector<std::string> todo(calls[f.name].begin(), calls[f.name].end());
        while (!todo.empty()) {
            std::string g = todo.back();
            todo.pop_back();
            if (g == f.name) cyclic.insert(f.name);
            if (!seen.insert(g).second) continue;
            todo.insert(todo.end(), calls[g].begin(), calls[g].end());
        }
    }
    return cyclic;
}

// Returns body with every name of parameters (not a member's) replaced by
// the argument in its place, on the parameter's line.
Lexemes substituted(const Lexemes &body, const std::vector<std::string> &parameters,
                    const std::vector<Lexemes> &arguments) {
    Lexemes out;
    for (size_t i = 0; i < body.size(); ++i) {
        auto p = std::find(parameters.begin(), parameters.end(), body[i].name);
        bool member = i > 0 && (body[i - 1].kind == clang::tok::arrow || body[i - 1].kind == clang::tok::period);
        if (body[i].kind == clang::tok::identifier && p != parameters.end() && !member) {
            // The argument where the parameter stood: its tokens take that line.
            for (Lexeme x : arguments[static_cast<size_t>(p - parameters.begin())]) {
                x.line = body[i].line;
                out.push_back(x);
            }
        } else {
            out.push_back(body[i]);
        }
    }
    return out;
}

// Whether the token before a call lets the call stand as a statement.
bool statementBefore(const Lexemes &l, size_t at) {
    if (at == 0) return true;
    clang::tok::TokenKind k = static_cast<clang::tok::TokenKind>(l[at - 1].kind);
    return k == clang::tok::semi || k == clang::tok::l_brace || k == clang::tok::r_brace || k == clang::tok::r_paren ||
           k == clang::tok::kw_else;
}

// What a call of f becomes, or false when the call cannot be inlined.
bool inlinedCall(const Lexemes &l, const Function &f, size_t at, size_t &end, Lexemes &replacement) {
    size_t close = closing(l, at + 1);
    if (close == kNone) return false;
    std::vector<std::string> parameters;
    for (const Lexemes &p : listParts(l, f.open + 1, f.close)) parameters.push_back(parameterName(p));
    std::vector<Lexemes> arguments = listParts(l, at + 2, close);
    if (arguments.size() != parameters.size()) return false;
    Lexemes body(l.begin() + static_cast<long>(f.bodyOpen) + 1, l.begin() + static_cast<long>(f.end));
    if (is(l, close + 1, clang::tok::semi) && statementBefore(l, at)) {
        if (body.size() >= 2 && body[body.size() - 2].kind == clang::tok::kw_return &&
            body.back().kind == clang::tok::semi) {
            body.resize(body.size() - 2);
        }
        replacement = substituted(body, parameters, arguments);
        end = close + 2;
        return true;
    }
    // An expression: only a function that returns one expression.
    bool returnsOne =
        body.size() >= 3 && body.front().kind == clang::tok::kw_return && body.back().kind == clang::tok::semi &&
        std::count_if(body.begin(), body.end(), [](const Lexeme &x) { return x.kind == clang::tok::semi; }) == 1;
    if (!returnsOne) return false;
    Lexemes expression(body.begin() + 1, body.end() - 1);
    replacement = {{clang::tok::l_paren, "", l[at].line}};
    Lexemes value = substituted(expression, parameters, arguments);
    replacement.insert(replacement.end(), value.begin(), value.end());
    replacement.push_back({clang::tok::r_paren, "", l[close].line});
    end = close + 1;
    return true;
}

// Returns l with [from, to) replaced by with.
Lexemes spliced(const Lexemes &l, size_t from, size_t to, const Lexemes &with) {
    Lexemes out(l.begin(), l.begin() + static_cast<long>(from));
    out.insert(out.end(), with.begin(), with.end());
    out.insert(out.end(), l.begin() + static_cast<long>(to), l.end());
    return out;
}

// Inlines every call of one function of l that can be, and drops its
// definition; returns false when no function could be.
bool inlineOne(Lexemes &l, size_t &budget, size_t most) {
    std::vector<Function> all = functions(l);
    std::vector<Function> defined;
    for (const Function &f : all) {
        if (f.bodyOpen != kNone) defined.push_back(f);
    }
    std::set<std::string> cyclic = recursive(l, defined);
    for (const Function &f : defined) {
        if (cyclic.count(f.name) != 0 ||
            std::count_if(defined.begin(), defined.end(), [&](const Function &g) { return g.name == f.name; }) != 1) {
            continue;
        }
        // Every call, outside f itself: all of them inlined, or none.
        std::vector<std::pair<size_t, size_t>> sites;
        std::vector<Lexemes> replacements;
        bool every = true;
        for (size_t i = 0; i < l.size() && every; ++i) {
            if (i == f.begin) i = f.end;
            if (!callsAt(l, i, f.name)) continue;
            size_t end = 0;
            Lexemes replacement;
            every = inlinedCall(l, f, i, end, replacement);
            sites.emplace_back(i, end);
            replacements.push_back(replacement);
            i = end - 1;
        }
        if (!every || sites.empty() || sites.size() > budget) continue;
        Lexemes out;
        size_t from = 0;
        for (size_t s = 0; s < sites.size(); ++s) {
            out.insert(out.end(), l.begin() + static_cast<long>(from), l.begin() + static_cast<long>(sites[s].first));
            out.insert(out.end(), replacements[s].begin(), replacements[s].end());
            from = sites[s].second;
        }
        out.insert(out.end(), l.begin() + static_cast<long>(from), l.end());
        // The definition lies before or after every call: find it again.
        for (const Function &g : functions(out)) {
            if (g.name == f.name && g.bodyOpen != kNone) {
                out = spliced(out, g.begin, g.end + 1, {});
                break;
            }
        }
        if (out.size() > most) continue;
        l = out;
        budget -= sites.size();
        return true;
    }
    return false;
}

}  // namespace

std::vector<Lexeme> inlineCalls(std::vector<Lexeme> lexemes) {
    // Prototypes of defined functions first: they say nothing of the code.
    std::vector<Function> all = functions(lexemes);
    if (all.size() > kMostFunctions) return lexemes;
    std::set<std::string> defined;
    for (const Function &f : all) {
        if (f.bodyOpen != kNone) defined.insert(f.name);
    }
    for (auto f = all.rbegin(); f != all.rend(); ++f) {
        if (f->bodyOpen == kNone && defined.count(f->name) != 0) lexemes = spliced(lexemes, f->begin, f->end + 1, {});
    }
    size_t budget = kMostInlined, most = kMostGrowth * lexemes.size();
    while (budget > 0 && inlineOne(lexemes, budget, most)) {
    }
    return lexemes;
}

std::vector<Lexeme> withoutUncalled(std::vector<Lexeme> lexemes) {
    std::vector<Function> all = functions(lexemes);
    if (all.size() > kMostFunctions) return lexemes;
    std::vector<Function> defined;
    for (const Function &f : all) {
        if (f.bodyOpen != kNone) defined.push_back(f);
    }
    // Reached: the entry points, and every function that a reached one or
    // code outside every function names.
    std::set<std::string> reached;
    std::vector<std::pair<size_t, size_t>> todo;
    size_t outside = 0;
    for (const Function &f : defined) {
        if (f.name == "asignarPrev" || f.name == "main") {
            reached.insert(f.name);
            todo.emplace_back(f.bodyOpen, f.end);
        }
        todo.emplace_back(outside, f.begin);
        outside = f.end + 1;
    }
    if (reached.empty()) return lexemes;
    todo.emplace_back(outside, lexemes.size());
    while (!todo.empty()) {
        auto [from, to] = todo.back();
        todo.pop_back();
        for (size_t i = from; i < to; ++i) {
            if (!is(lexemes, i, clang::tok::identifier)) continue;
            for (const Function &g : defined) {
                if (g.name == lexemes[i].name && reached.insert(g.name).second) todo.emplace_back(g.bodyOpen, g.end);
            }
        }
    }
    for (auto f = defined.rbegin(); f != defined.rend(); ++f) {
        if (reached.count(f->name) == 0) lexemes = spliced(lexemes, f->begin, f->end + 1, {});
    }
    return lexemes;
}

std::vector<Lexeme> allocationsAsNew(std::vector<Lexeme> lexemes) {
    Lexemes &l = lexemes;
    Lexemes out;
    for (size_t i = 0; i < l.size(); ++i) {
        bool call = is(l, i, clang::tok::identifier) && is(l, i + 1, clang::tok::l_paren);
        size_t close = call ? closing(l, i + 1) : kNone;
        if (call && close != kNone && (l[i].name == "malloc" || l[i].name == "calloc")) {
            // A cast before it, `(T *)`, goes with it.
            size_t n = out.size();
            if (n >= 3 && out[n - 1].kind == clang::tok::r_paren && out[n - 2].kind == clang::tok::star) {
                size_t open = n - 2;
                while (open > 0 && out[open - 1].kind == clang::tok::star) --open;
                if (open >= 2 && out[open - 1].kind == clang::tok::identifier &&
                    out[open - 2].kind == clang::tok::l_paren)
                    out.resize(open - 2);
            }
            out.push_back({clang::tok::kw_new, "", l[i].line});
            i = close;
        } else if (call && close != kNone && l[i].name == "free") {
            out.push_back({clang::tok::kw_delete, "", l[i].line});
            out.insert(out.end(), l.begin() + static_cast<long>(i) + 2, l.begin() + static_cast<long>(close));
            i = close;
        } else if (is(l, i, clang::tok::kw_new) && is(l, i + 1, clang::tok::identifier)) {
            out.push_back(l[i]);
            ++i;  // the type: malloc's size does not name it
        } else {
            out.push_back(l[i]);
        }
    }
    return out;
}

std::vector<Lexeme> dropThreadedParameters(std::vector<Lexeme> lexemes) {
    std::vector<Function> all = functions(lexemes);
    if (all.size() > kMostFunctions) return lexemes;
    for (const Function &f0 : all) {
        std::vector<Function> now = functions(lexemes);
        auto f = std::find_if(now.begin(), now.end(),
                              [&](const Function &g) { return g.name == f0.name && g.bodyOpen != kNone; });
        if (f == now.end()) continue;
        std::vector<std::string> parameters;
        for (const Lexemes &p : listParts(lexemes, f->open + 1, f->close)) parameters.push_back(parameterName(p));
        std::vector<bool> threaded(parameters.size(), true);
        bool calls = false;
        for (size_t i = f->bodyOpen; i < f->end; ++i) {
            if (!callsAt(lexemes, i, f->name)) continue;
            size_t close = closing(lexemes, i + 1);
            if (close == kNone) break;
            std::vector<std::pair<size_t, size_t>> arguments = partRanges(lexemes, i + 2, close);
            calls = true;
            for (size_t p = 0; p < parameters.size(); ++p) {
                threaded[p] = threaded[p] && arguments.size() == parameters.size() &&
                              passesOn(lexemes, arguments[p], parameters[p]);
            }
        }
        if (!calls || std::none_of(threaded.begin(), threaded.end(), [](bool t) { return t; })) continue;
        // Each list of f's (its parameters, every call's arguments) loses its
        // threaded places and the commas that would no longer join two kept
        // ones: marked on the file as it is (a list nested in another's place
        // leaves the outer one's commas as they are) and dropped in one pass,
        // so that a file of many calls costs its length once per function.
        std::vector<bool> dropped(lexemes.size(), false);
        for (size_t i = 0; i < lexemes.size(); ++i) {
            bool list = i == f->open || (i > 0 && i - 1 != f->at && callsAt(lexemes, i - 1, f->name));
            size_t close = list ? closing(lexemes, i) : kNone;
            if (close == kNone) continue;
            std::vector<std::pair<size_t, size_t>> parts = partRanges(lexemes, i + 1, close);
            if (parts.size() != parameters.size()) continue;
            bool anyKept = false;
            for (size_t p = 0; p < parts.size(); ++p) {
                auto [begin, end] = parts[p];
                if (threaded[p])
                    std::fill(dropped.begin() + static_cast<long>(begin), dropped.begin() + static_cast<long>(end),
                              true);
                anyKept = anyKept || !threaded[p];
                // The comma after place p stays only before a kept place, and
                // after one (and not in a place of an outer list dropped whole).
                if (p + 1 < parts.size()) dropped[end] = dropped[end] || threaded[p + 1] || !anyKept;
            }
        }
        Lexemes kept;
        for (size_t i = 0; i < lexemes.size(); ++i) {
            if (!dropped[i]) kept.push_back(std::move(lexemes[i]));
        }
        lexemes = std::move(kept);
    }
    return lexemes;
}

std::vector<Lexeme> forAsWhile(std::vector<Lexeme> lexemes) {
    Lexemes &l = lexemes;
    size_t rewritten = 0;
    for (size_t i = 0; i < l.size() && rewritten < kMostRewrites; ++i) {
        if (!is(l, i, clang::tok::kw_for) || !is(l, i + 1, clang::tok::l_paren)) continue;
        size_t close = closing(l, i + 1);
        if (close == kNone) break;
        std::vector<size_t> semis;
        int depth = 0;
        for (size_t j = i + 2; j < close; ++j) {
            if (is(l, j, clang::tok::l_paren)) ++depth;
            if (is(l, j, clang::tok::r_paren)) --depth;
            if (depth == 0 && is(l, j, clang::tok::semi)) semis.push_back(j);
        }
        if (semis.size() != 2) continue;  // a range for
        size_t from = close + 1, to, end;
        if (is(l, from, clang::tok::l_brace)) {
            end = closing(l, from);
            if (end == kNone) break;
            ++from;
            to = end;
            ++end;
        } else {
            to = from;
            while (to < l.size() && !is(l, to, clang::tok::semi)) ++to;
            if (to == l.size()) break;
            end = ++to;
        }
        uint32_t line = l[i].line;
        Lexemes w(l.begin() + static_cast<long>(i) + 2, l.begin() + static_cast<long>(semis[0]));
        if (!w.empty()) w.push_back({clang::tok::semi, "", line});
        w.push_back({clang::tok::kw_while, "", line});
        w.push_back({clang::tok::l_paren, "", line});
        if (semis[1] == semis[0] + 1) {
            w.push_back({clang::tok::numeric_constant, "", line});
        } else {
            w.insert(w.end(), l.begin() + static_cast<long>(semis[0]) + 1, l.begin() + static_cast<long>(semis[1]));
        }
        w.push_back({clang::tok::r_paren, "", line});
        w.push_back({clang::tok::l_brace, "", line});
        w.insert(w.end(), l.begin() + static_cast<long>(from), l.begin() + static_cast<long>(to));
        if (close > semis[1] + 1) {
            w.insert(w.end(), l.begin() + static_cast<long>(semis[1]) + 1, l.begin() + static_cast<long>(close));
            w.push_back({clang::tok::semi, "", line});
        }
        w.push_back({clang::tok::r_brace, "", l[end - 1].line});
        l = spliced(l, i, end, w);
        ++rewritten;
    }
    return lexemes;
}

std::vector<Lexeme> plainAccess(std::vector<Lexeme> lexemes) {
    Lexemes out;
    for (const Lexeme &x : lexemes) {
        if (x.kind != clang::tok::star && x.kind != clang::tok::amp) out.push_back(x);
    }
    Lexemes plain;
    for (size_t i = 0; i < out.size(); ++i) {
        if (is(out, i, clang::tok::l_paren) && is(out, i + 1, clang::tok::identifier) &&
            is(out, i + 2, clang::tok::r_paren)) {
            plain.push_back(out[i + 1]);
            i += 2;
        } else {
            plain.push_back(out[i]);
        }
    }
    return plain;
}

std::vector<Lexeme> liftLambdas(std::vector<Lexeme> lexemes) {
    Lexemes &l = lexemes;
    Lexemes lifted;
    size_t start = 0, count = 0;
    for (size_t i = 0; i < l.size() && count < kMostRewrites; ++i) {
        if (is(l, i, clang::tok::semi) || is(l, i, clang::tok::l_brace) || is(l, i, clang::tok::r_brace)) start = i + 1;
        if (!(is(l, i, clang::tok::identifier) && is(l, i + 1, clang::tok::equal) &&
              is(l, i + 2, clang::tok::l_square)))
            continue;
        size_t captures = closing(l, i + 2);
        if (captures == kNone || !is(l, captures + 1, clang::tok::l_paren)) continue;
        size_t close = closing(l, captures + 1);
        if (close == kNone || !is(l, close + 1, clang::tok::l_brace)) continue;
        size_t end = closing(l, close + 1);
        if (end == kNone || !is(l, end + 1, clang::tok::semi)) continue;
        lifted.push_back({clang::tok::kw_void, "", l[i].line});
        lifted.push_back(l[i]);
        lifted.insert(lifted.end(), l.begin() + static_cast<long>(captures) + 1,
                      l.begin() + static_cast<long>(end) + 1);
        l = spliced(l, start, end + 2, {});
        i = start - 1;
        ++count;
    }
    l.insert(l.end(), lifted.begin(), lifted.end());
    return lexemes;
}

std::vector<Lexeme> withoutDeadStores(std::vector<Lexeme> lexemes) {
    Lexemes &l = lexemes;
    // Declarations `T name = value;` inside a function: candidates.
    std::set<std::string> names;
    for (size_t i = 1; i + 2 < l.size(); ++i) {
        if (is(l, i, clang::tok::identifier) && is(l, i + 1, clang::tok::equal) &&
            (is(l, i - 1, clang::tok::kw_int) || is(l, i - 1, clang::tok::kw_long) ||
             is(l, i - 1, clang::tok::kw_unsigned))) {
            names.insert(l[i].name);
        }
    }
    for (const std::string &name : names) {
        // Each statement of name: its declaration, a store to it, an `if`
        // on it whose body only stores to it. Any other use keeps it.
        std::vector<std::pair<size_t, size_t>> dead;
        bool alive = false;
        auto storeAt = [&](size_t i) -> size_t {  // the end of `name = e;` or `name++;` at i, or kNone
            size_t j = i;
            if (is(l, j, clang::tok::kw_int) || is(l, j, clang::tok::kw_long) || is(l, j, clang::tok::kw_unsigned)) ++j;
            if (!(is(l, j, clang::tok::identifier) && l[j].name == name)) return kNone;
            for (size_t e = j + 1; e < l.size(); ++e) {
                if (is(l, e, clang::tok::semi)) return e;
                if (is(l, e, clang::tok::identifier) || is(l, e, clang::tok::l_paren) ||
                    is(l, e, clang::tok::l_brace) || is(l, e, clang::tok::r_brace))
                    return kNone;
            }
            return kNone;
        };
        for (size_t i = 0; i < l.size() && !alive; ++i) {
            bool starts = i == 0 || is(l, i - 1, clang::tok::semi) || is(l, i - 1, clang::tok::l_brace) ||
                          is(l, i - 1, clang::tok::r_brace);
            if (starts && is(l, i, clang::tok::kw_if) && is(l, i + 1, clang::tok::l_paren)) {
                size_t close = closing(l, i + 1);
                if (close == kNone) break;
                bool on = false, others = false;
                for (size_t j = i + 2; j < close; ++j) {
                    if (is(l, j, clang::tok::identifier)) (l[j].name == name ? on : others) = true;
                }
                if (!on) continue;
                if (others || !is(l, close + 1, clang::tok::l_brace)) {
                    alive = true;
                    break;
                }
                size_t end = closing(l, close + 1);
                if (end == kNone || is(l, end + 1, clang::tok::kw_else)) {
                    alive = true;
                    break;
                }
                for (size_t j = close + 2; j < end;) {
                    size_t store = storeAt(j);
                    if (store == kNone) {
                        alive = true;
                        break;
                    }
                    j = store + 1;
                }
                dead.emplace_back(i, end + 1);
                i = end;
            } else if (starts && storeAt(i) != kNone) {
                dead.emplace_back(i, storeAt(i) + 1);
                i = storeAt(i);
            } else if (is(l, i, clang::tok::identifier) && l[i].name == name) {
                alive = true;
            }
        }
        if (alive || dead.empty()) continue;
        for (auto it = dead.rbegin(); it != dead.rend(); ++it) l = spliced(l, it->first, it->second, {});
    }
    return lexemes;
}

std::vector<Lexeme> inCodeOrder(std::vector<Lexeme> lexemes) {
    // The items at depth 0: each to its `;` or its closing brace, with a `;` after it.
    std::vector<Lexemes> items(1);
    for (size_t i = 0; i < lexemes.size(); ++i) {
        size_t end = i;
        if (is(lexemes, i, clang::tok::l_brace)) {
            end = closing(lexemes, i);
            if (end == kNone) end = lexemes.size() - 1;
            if (is(lexemes, end + 1, clang::tok::semi)) ++end;
        }
        items.back().insert(items.back().end(), lexemes.begin() + static_cast<long>(i),
                            lexemes.begin() + static_cast<long>(end) + 1);
        if (is(lexemes, end, clang::tok::semi) || is(lexemes, end, clang::tok::r_brace)) items.emplace_back();
        i = end;
    }
    // Each item's kinds, and a member's name beside its kind: Node's fields
    // read as codes of their own, so two items alike but for a field must
    // not keep the file's order.
    std::vector<std::pair<std::vector<std::pair<uint16_t, std::string>>, size_t>> keys;
    for (size_t n = 0; n < items.size(); ++n) {
        keys.emplace_back();
        keys.back().second = n;
        const Lexemes &item = items[n];
        for (size_t i = 0; i < item.size(); ++i) {
            bool member = i > 0 && (item[i - 1].kind == clang::tok::arrow || item[i - 1].kind == clang::tok::period);
            keys.back().first.emplace_back(item[i].kind, member ? item[i].name : "");
        }
    }
    std::sort(keys.begin(), keys.end());
    Lexemes out;
    for (const auto &key : keys) out.insert(out.end(), items[key.second].begin(), items[key.second].end());
    return out;
}

std::vector<Lexeme> rewrite(std::vector<Lexeme> lexemes) {
    if (lexemes.size() > kMostRewritten) return plainAccess(std::move(lexemes));
    std::vector<Lexeme> plain;
    for (Lexeme &x : lexemes) {
        if (x.kind != clang::tok::kw_static) plain.push_back(std::move(x));
    }
    return inCodeOrder(plainAccess(forAsWhile(withoutDeadStores(
        dropThreadedParameters(withoutUncalled(inlineCalls(liftLambdas(allocationsAsNew(std::move(plain))))))))));
}

}  // namespace similarity
