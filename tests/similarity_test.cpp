#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reports/record.h"
#include "reports/similarity_report.h"
#include "run/files.h"
#include "similarity/compare.h"
#include "similarity/lex.h"
#include "similarity/lexing.h"
#include "similarity/rewrite.h"

namespace {

using similarity::Comparison;
using similarity::Document;

std::vector<uint16_t> codes(const std::string &source) {
    std::vector<uint16_t> out;
    for (const similarity::Token &t : similarity::lexSource(source)) out.push_back(t.code);
    return out;
}

Document document(const std::string &name, const std::string &source) {
    return {name, similarity::lexSource(source), source};
}

// A stack walk that a student wrote, and the same with every name changed,
// comments added, the layout changed and the helper moved after its caller.
const char kWalk[] =
    "#include \"asignar_prev.h\"\n"
    "static void enlazar(Node *n, Node **pv) {\n"
    "    n->prev = *pv;\n"
    "    if (*pv != NULL) (*pv)->next = n;\n"
    "    *pv = n;\n"
    "}\n"
    "void asignarPrev(Node *t, Node **pv) {\n"
    "    static Node *pila[4096];\n"
    "    int tope = 0;\n"
    "    Node *actual = t;\n"
    "    while (actual != NULL || tope > 0) {\n"
    "        while (actual != NULL) {\n"
    "            pila[tope++] = actual;\n"
    "            actual = actual->left;\n"
    "        }\n"
    "        actual = pila[--tope];\n"
    "        enlazar(actual, pv);\n"
    "        actual = actual->right;\n"
    "    }\n"
    "}\n";
const char kWalkRenamed[] =
    "// mi version\n"
    "#include \"asignar_prev.h\"\n"
    "static void link(Node *x, Node **last);\n"
    "void asignarPrev(Node *t, Node **pv)\n"
    "{\n"
    "  static Node *s[100];  /* la pila */\n"
    "  int k = 0; Node *cur = t;\n"
    "  while (cur != nullptr || k > 0) {\n"
    "    while (cur != nullptr) { s[k++] = cur; cur = cur->left; }\n"
    "    cur = s[--k];\n"
    "    link(cur, pv);\n"
    "    cur = cur->right;\n"
    "  }\n"
    "}\n"
    "static void link(Node *x, Node **last) {\n"
    "  x->prev = *last;\n"
    "  if (*last != nullptr) (*last)->next = x;\n"
    "  *last = x;\n"
    "}\n";
// An independent solution: a Morris walk.
const char kMorris[] =
    "void asignarPrev(Node *t, Node **pv) {\n"
    "    while (t) {\n"
    "        if (!t->left) { t->prev = *pv; if (*pv) (*pv)->next = t; *pv = t; t = t->right; continue; }\n"
    "        Node *p = t->left;\n"
    "        while (p->right && p->right != t) p = p->right;\n"
    "        if (!p->right) { p->right = t; t = t->left; }\n"
    "        else { p->right = 0; t->prev = *pv; if (*pv) (*pv)->next = t; *pv = t; t = t->right; }\n"
    "    }\n"
    "}\n";

TEST(SimilarityLex, NamesLiteralsCommentsAndLayoutLeaveNoTrace) {
    EXPECT_EQ(codes("int a = 1; // uno\n"), codes("int  zeta=0x7f;/* otro */"));
    EXPECT_EQ(codes("p = NULL; q = true;"), codes("p = nullptr; q = false;"));
    EXPECT_EQ(codes("struct Node *n;"), codes("Node *n;"));
    EXPECT_NE(codes("while (a) b;"), codes("if (a) b;"));
}

TEST(SimilarityLex, DebugPrintsLeaveNoToken) {
    EXPECT_EQ(codes("a = 1;\nprintf(\"%d (\\n\", f(a));\nstd::cout << a << std::endl; b = 2;"), codes("a = 1; b = 2;"));
    EXPECT_EQ(codes("{ fprintf(stderr, \"x\"); }"), codes("{ }"));
    // Only a statement that begins with one: a call's argument stays.
    EXPECT_NE(codes("f(printf);"), codes("f();"));
}

TEST(SimilarityLex, DirectivesAreDroppedAndNeverFollowed) {
    // Nothing a directive names is opened: the lexer reads the bytes alone.
    std::vector<similarity::Token> tokens = similarity::lexSource(
        "#include \"/etc/passwd\"\n#include </etc/shadow>\n#define X \\\n  1\nint y;\n#if "
        "__has_include(\"/x\")\n#endif\n");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].line, 5u);
}

TEST(SimilarityLex, HostileBytesLexWithoutFault) {
    std::string hostile = "\"unterminated\n'\x01\xff\xfe/* never closed \\\n";
    hostile += std::string(10000, '(') + std::string(1, '\0') + "?\?/\n";
    EXPECT_FALSE(similarity::lexSource(hostile).empty());
}

// Two spellings of the same code that a copy may change one into the other.
struct Spellings {
    const char *what;
    const char *one;
    const char *other;
};

class SimilarityRewrite : public testing::TestWithParam<Spellings> {};

TEST_P(SimilarityRewrite, ReadsBothSpellingsAlike) {
    EXPECT_EQ(codes(GetParam().one), codes(GetParam().other)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Copies, SimilarityRewrite,
    testing::Values(
        Spellings{
            "a helper inlined, its parameters the call's arguments, its last return dropped",
            "static void link(Node *n, Node **p) { n->prev = *p; if (*p) (*p)->next = n; *p = n; return; }\n"
            "void asignarPrev(Node *t, Node **pv) { while (t) { link(t, pv); t = t->right; } }",
            "void asignarPrev(Node *t, Node **pv) { while (t) { t->prev = *pv; if (*pv) (*pv)->next = t; *pv = t; "
            "t = t->right; } }"},
        Spellings{"a helper declared first and defined after its caller",
                  "static void link(Node *n);\nvoid asignarPrev(Node *t) { link(t->left); }\nstatic void link(Node *n) "
                  "{ n->x = 1; }",
                  "void asignarPrev(Node *t) { t->left->x = 1; }"},
        Spellings{"a helper that returns one expression, inlined into one",
                  "static int leaf(Node *n) { return n->left == 0; }\nint asignarPrev(Node *t) { return leaf(t); }",
                  "int asignarPrev(Node *t) { return (t->left == 0); }"},
        Spellings{"state threaded through a recursion or kept outside it",
                  "void w(Node *n, Node *&u) { if (n) { w(n->left, u); u = n; w(n->right, u); } }\n"
                  "void asignarPrev(Node *t) { Node *u = 0; w(t, u); }",
                  "void w(Node *n) { if (n) { w(n->left); u = n; w(n->right); } }\n"
                  "void asignarPrev(Node *t) { Node *u = 0; w(t); }"},
        Spellings{"a threaded parameter dropped with a call in its place",
                  "void f(int a, int b, int c) { if (a) f(a - 1, b + 1, c); }\n"
                  "void asignarPrev(int x) { f(x, 1, f(2, 3, 4)); }",
                  "void f(int a, int b) { if (a) f(a - 1, b + 1); }\nvoid asignarPrev(int x) { f(x, 1); }"},
        Spellings{"a recursive lambda made a function",
                  "void asignarPrev(Node *t) { Node *u = 0; std::function<void(Node *)> w = [&](Node *n) { if (n) { "
                  "w(n->left); "
                  "u = n; } }; w(t); }",
                  "static void w(Node *n) { if (n) { w(n->left); u = n; } }\nvoid asignarPrev(Node *t) { Node *u = 0; "
                  "w(t); }"},
        Spellings{"for made while", "void asignarPrev() { for (int i = 0; i < k; i++) s[i] = 0; for (;;) { g(); } }",
                  "void asignarPrev() { int i = 0; while (i < k) { s[i] = 0; i++; } while (1) { g(); } }"},
        Spellings{"a dead store and the if on it alone",
                  "void asignarPrev() { int contador = 0; if (contador > 1000000) { contador = 0; } x = 1; }",
                  "void asignarPrev() { x = 1; }"},
        Spellings{"a pointer made a reference", "void asignarPrev(Node **p, Node *t) { (*p)->next = t; *p = t; }",
                  "void asignarPrev(Node *&p, Node *t) { p->next = t; p = t; }"},
        Spellings{"a function that nothing calls",
                  "static int leaves(Node *n) { return 0; }\nvoid asignarPrev(Node *t) { t->x = 1; }",
                  "void asignarPrev(Node *t) { t->x = 1; }"},
        Spellings{"C's heap made C++'s", "void asignarPrev() { Celda *c = (Celda *)malloc(sizeof(Celda)); free(c); }",
                  "void asignarPrev() { Celda *c = new Celda; delete c; }"},
        Spellings{"the functions in another order", "void a() { x = 1; }\nint b(int y) { return y + 1; }\n",
                  "int b(int y) { return y + 1; }\nvoid a() { x = 1; }\n"},
        Spellings{"functions alike but for a field of Node, in another order",
                  "void a(Node *n) { n->left = 0; }\nvoid b(Node *n) { n->right = 0; }\n",
                  "void b(Node *n) { n->right = 0; }\nvoid a(Node *n) { n->left = 0; }\n"}));

TEST(SimilarityRewrite, KeepsWhatTheCodeReads) {
    // A variable read elsewhere is no dead store; a recursive helper stays.
    EXPECT_NE(codes("void asignarPrev() { int c = 0; if (c > 1) { c = 0; } y = c; }"),
              codes("void asignarPrev() { y = c; }"));
    EXPECT_NE(codes("void r(Node *n) { if (n) r(n->left); }\nvoid asignarPrev(Node *t) { r(t); }"),
              codes("void asignarPrev(Node *t) { if (t) r(t->left); }"));
}

// Returns piece n times over.
std::string repeated(const std::string &piece, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += piece;
    return out;
}

// Returns a file of count functions: asignarPrev, which calls a helper of
// two statements, the helper, and recursions that nothing calls.
std::string functionsFile(size_t count) {
    std::string out = "void h() { x = 1; y = 2; }\nvoid asignarPrev() { h(); }\n";
    for (size_t i = 2; i < count; ++i) out += "void g" + std::to_string(i) + "() { g" + std::to_string(i) + "(); }\n";
    return out;
}

// Each function calls the next twice: inlining them all would double the
// code forty times over. Its 570 tokens: 40 functions of 14, one of 10.
std::string doublingChain() {
    std::string chain = "void f40() { x = 1; }\n";
    for (int i = 39; i >= 0; --i) {
        chain += "void " + (i == 0 ? std::string("asignarPrev") : "f" + std::to_string(i)) + "() { f" +
                 std::to_string(i + 1) + "(); f" + std::to_string(i + 1) + "(); }\n";
    }
    return chain;
}

// A file built against one bound of the rewrites, and how many tokens its
// normalised form holds: one row at the bound and one past it, each count
// from the tokens written (`for (;;) x;` is 7, `while (1) { x; }` 8; a
// lambda `f = [](){};` 9, the function it makes 6; a call `h();` 4, the
// helper's body 8 and the helper 14, asignarPrev that calls it 10, a
// recursion `void gN() { gN(); }` 10).
struct Bound {
    const char *what;
    std::string source;
    size_t least, most;
};

class SimilarityBound : public testing::TestWithParam<Bound> {};

TEST_P(SimilarityBound, HoldsOnAFileBuiltAgainstIt) {
    size_t size = similarity::lexSource(GetParam().source).size();
    EXPECT_GE(size, GetParam().least) << GetParam().what;
    EXPECT_LE(size, GetParam().most) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, SimilarityBound,
    testing::Values(
        Bound{"kMostRewrites loops made while", repeated("for (;;) x;", similarity::kMostRewrites),
              8 * similarity::kMostRewrites, 8 * similarity::kMostRewrites},
        Bound{"the loop past kMostRewrites stays", repeated("for (;;) x;", similarity::kMostRewrites + 1),
              8 * similarity::kMostRewrites + 7, 8 * similarity::kMostRewrites + 7},
        Bound{"the lambda past kMostRewrites stays", repeated("f = [](){};", similarity::kMostRewrites + 1),
              6 * similarity::kMostRewrites + 9, 6 * similarity::kMostRewrites + 9},
        Bound{"kMostInlined calls inlined",
              "void h() { x = 1; y = 2; }\nvoid asignarPrev() {" + repeated(" h();", similarity::kMostInlined) + " }",
              6 + 8 * similarity::kMostInlined, 6 + 8 * similarity::kMostInlined},
        Bound{
            "a helper of more than kMostInlined calls stays",
            "void h() { x = 1; y = 2; }\nvoid asignarPrev() {" + repeated(" h();", similarity::kMostInlined + 1) + " }",
            14 + 6 + 4 * (similarity::kMostInlined + 1), 14 + 6 + 4 * (similarity::kMostInlined + 1)},
        Bound{"kMostFunctions functions: the helper inlined, the rest dropped",
              functionsFile(similarity::kMostFunctions), 14, 14},
        Bound{"a file past kMostFunctions stays", functionsFile(similarity::kMostFunctions + 1),
              14 + 10 + 10 * (similarity::kMostFunctions - 1), 14 + 10 + 10 * (similarity::kMostFunctions - 1)},
        Bound{"inlining grows a file kMostGrowth times at most", doublingChain(), 570, similarity::kMostGrowth * 570},
        Bound{"a file past kMostRewritten tokens stays", repeated("for (;;) x;", similarity::kMostRewritten / 7 + 1),
              7 * (similarity::kMostRewritten / 7 + 1), 7 * (similarity::kMostRewritten / 7 + 1)}));

TEST(SimilarityRewrite, ManyCallsOfARecursionCostTheirLengthOnce) {
    // A helper inlined four times into 10,000 calls of 60 recursions, each of
    // which threads both its parameters: dropping them list by list, each a
    // copy of the file, took seconds.
    std::string source;
    for (int i = 0; i < 60; ++i)
        source += "void f" + std::to_string(i) + "(int a, int b) { if (a) f" + std::to_string(i) + "(a, b); }\n";
    source += "void h(int a, int b) {\n";
    for (int i = 0; i < 2500; ++i) source += "f" + std::to_string(i % 60) + "(a, b);\n";
    source += "}\nvoid asignarPrev(int a, int b) { h(a, b); h(a, b); h(a, b); h(a, b); }\n";
    std::clock_t start = std::clock();
    EXPECT_FALSE(similarity::lexSource(source).empty());
    EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 1.0);
}

TEST(SimilarityTokens, LineReadsBackAndRefusesOtherText) {
    std::vector<similarity::Token> tokens = similarity::lexSource(kWalk);
    std::vector<similarity::Token> back = similarity::readTokens(similarity::writeTokens(tokens));
    ASSERT_EQ(back.size(), tokens.size());
    EXPECT_TRUE(std::equal(back.begin(), back.end(), tokens.begin(),
                           [](auto &x, auto &y) { return x.code == y.code && x.line == y.line; }));
    EXPECT_THROW(similarity::readTokens("1,2 3"), std::runtime_error);
    EXPECT_THROW(similarity::readTokens("1,0"), std::runtime_error);
}

TEST(SimilarityWinnow, KeepsTheLeastOfEveryWindowOnce) {
    std::vector<uint64_t> hashes = {77, 74, 42, 17, 98, 50, 17, 98, 8, 88, 67, 39, 77, 74, 42, 17, 98};
    std::vector<similarity::Fingerprint> chosen = similarity::winnow(hashes, 4);
    std::vector<uint32_t> starts;
    for (const auto &f : chosen) starts.push_back(f.start);
    EXPECT_EQ(starts, (std::vector<uint32_t>{3, 6, 8, 11, 15}));
    // Every window holds a chosen one.
    for (size_t end = 4; end <= hashes.size(); ++end) {
        EXPECT_TRUE(std::any_of(starts.begin(), starts.end(), [&](uint32_t s) { return s + 4 >= end && s < end; }));
    }
}

TEST(SimilarityWeight, FallsFromOneToNothingAsTheClassSharesIt) {
    EXPECT_EQ(similarity::rarityWeight(2, 100), 1);
    EXPECT_EQ(similarity::rarityWeight(3, 100), 1);
    EXPECT_GT(similarity::rarityWeight(10, 100), similarity::rarityWeight(30, 100));
    EXPECT_EQ(similarity::rarityWeight(50, 100), 0);
    EXPECT_EQ(similarity::rarityWeight(3, 4), 1);  // a copy of a copy in a tiny class
}

TEST(SimilarityCompare, FindsARenamedReorderedCopyAndNotAnIndependentOne) {
    Comparison c = similarity::compareDocuments(
        {document("b.c", kWalkRenamed), document("a.c", kWalk), document("m.c", kMorris)}, {}, {});
    ASSERT_EQ(c.pairs.size(), 1u);
    EXPECT_EQ(c.pairs[0].a, "a.c");
    EXPECT_EQ(c.pairs[0].b, "b.c");
    EXPECT_GT(c.pairs[0].score, 0.8);
    ASSERT_FALSE(c.pairs[0].fragments.empty());
    for (const similarity::Fragment &f : c.pairs[0].fragments) {
        EXPECT_LE(f.fromA, f.toA);
        EXPECT_LE(f.fromB, f.toB);
    }
}

TEST(SimilarityCompare, TheCoursesCodeCountsForNothing) {
    Comparison c = similarity::compareDocuments({document("a.c", kWalk), document("b.c", kWalkRenamed)},
                                                {document("base.c", kWalk)}, {});
    EXPECT_TRUE(c.pairs.empty());
}

TEST(SimilarityCompare, TheSameWhateverTheOrderAndTheSharesMergeToTheWhole) {
    std::vector<Document> all = {document("a.c", kWalk), document("b.c", kWalkRenamed), document("m.c", kMorris),
                                 document("c.c", kWalkRenamed)};
    similarity::Params params;
    params.threshold = 0.01;
    Comparison whole = similarity::compareDocuments(all, {}, params);
    std::reverse(all.begin(), all.end());
    Comparison reversed = similarity::compareDocuments(all, {}, params);
    Comparison first = similarity::compareDocuments({all[0], all[1]}, {}, params);
    Comparison second = similarity::compareDocuments({all[2], all[3]}, {}, params);
    Comparison merged = reports::mergeSimilarity({second, first});
    for (const Comparison *other : {&reversed, &merged}) {
        EXPECT_EQ(reports::similarityJson(*other), reports::similarityJson(whole));
    }
    ASSERT_EQ(whole.clusters.size(), 1u);
    EXPECT_EQ(whole.clusters[0], (std::vector<std::string>{"a.c", "b.c", "c.c"}));
    EXPECT_THROW(reports::mergeSimilarity({first, first}), std::runtime_error);
}

TEST(SimilarityReport, ReadsBackFromTheJsonReport) {
    reports::GradeReport report;
    report.similarity = similarity::compareDocuments({document("a.c", kWalk), document("b.c", kWalkRenamed)}, {}, {});
    report.similarity->unread = {{"x.c", "no se puede leer"}};
    reports::GradeReport back = reports::fromJson(reports::toJson(report));
    ASSERT_TRUE(back.similarity);
    EXPECT_EQ(reports::similarityJson(*back.similarity), reports::similarityJson(*report.similarity));
    EXPECT_FALSE(reports::fromJson(reports::toJson(reports::GradeReport{})).similarity);
}

TEST(SimilarityReport, ThePageEscapesEveryTextOfAFile) {
    std::string hostile = std::string(kWalk) + "// </script><script>alert(1)</script> & <b>\n";
    Comparison c = similarity::compareDocuments(
        {document("<img src=x onerror=alert(1)>.c", hostile), document("b.c", kWalkRenamed)}, {}, {});
    std::string section = reports::similaritySection(c);
    EXPECT_EQ(section.find("<img"), std::string::npos);
    EXPECT_EQ(section.find("</script><script>alert"), std::string::npos);
    EXPECT_NE(section.find("&lt;img"), std::string::npos);
    EXPECT_NE(reports::similarityLine(c).find("1 par "), std::string::npos);
}

TEST(SimilarityRead, ALexerThatFailsLosesOnlyTheFileThatStoppedIt) {
    run::TempFolder temp("similarity-test");
    // A lexer that dies on a file named crash.c and reads every other.
    std::string lexer = temp.path + "/lexer.sh";
    std::ofstream(lexer) << "#!/bin/sh\nfor f; do case $f in *crash.c) kill -SEGV $$;; esac; echo \"+ 1,1\"; done\n";
    std::filesystem::permissions(lexer, std::filesystem::perms::owner_all);
    std::vector<similarity::Source> sources;
    for (const char *name : {"a.c", "crash.c", "b.c"}) {
        std::ofstream(temp.path + "/" + name) << "int x;\n";
        sources.push_back({name, temp.path + "/" + name});
    }
    similarity::Read read = similarity::readSources(sources, lexer, temp.path, 1);
    ASSERT_EQ(read.documents.size(), 2u);
    EXPECT_EQ(read.documents[0].name, "a.c");
    EXPECT_EQ(read.documents[1].name, "b.c");
    EXPECT_EQ(read.documents[1].source, "int x;\n");
    ASSERT_EQ(read.unread.size(), 1u);
    EXPECT_EQ(read.unread[0].first, "crash.c");
    EXPECT_EQ(read.unread[0].second, "el lector termino con la senal 11");
}

TEST(SimilarityStarter, TheReadmesExampleIsItsFirstCBlock) {
    EXPECT_EQ(similarity::firstCodeBlock("texto\n```sh\nmake\n```\n```c\nint a;\nint b;\n```\n```c\nint c;\n```\n"),
              "int a;\nint b;\n");
    EXPECT_EQ(similarity::firstCodeBlock("```c\nsin fin\n"), "");
}

}  // namespace
