#include "extra/suites.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "extra/shapes.h"
#include "extra/verify.h"
#include "harness/judge_lines.h"

namespace extra {
namespace {

// Flushes first so that the titles already printed come before the error when both streams share a
// destination. Nothing is released, as the process ends here.
[[noreturn]] void failWith(const std::string &text) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::exit(1);
}

// Links tree behind entry (or behind nothing) through session and returns
// what the variable holds afterwards.
Node *link(Session &session, const TestTree &tree, const EntryNode &entry, const std::string &description) {
    return session.link(tree, entry.node, description);
}

// Checks the linking of trees through session; a clause that does not
// hold ends the run where the session checks. One that does not still
// checks, unread, so that the program's heap goes as it goes alone: a
// solution that reads memory released behind it meets the same memory.
void expectLinked(Session &session, const std::vector<const TestTree *> &trees, const EntryNode &entry, const Node *pv,
                  const std::string &description) {
    std::optional<std::string> bad = session.check(trees, entry, pv, description);
    if (bad && session.checks()) failWith(*bad);
}

// Links tree behind a fresh entry node, or behind null, checks every clause
// and releases the tree.
void checkTree(Session &session, TestTree tree, bool withEntry) {
    EntryNode entry = withEntry ? makeEntry(-7) : EntryNode{};
    std::string description = tree.description + (withEntry ? ", detras de un nodo de entrada" : "");
    Node *pv = link(session, tree, entry, description);
    expectLinked(session, {&tree}, entry, pv, description);
    releaseTree(tree);
    std::free(entry.node);
}

void title(Session &session, const char *text) {
    if (!session.checks()) return;
    std::printf("%s%s\n", harness::kExtraTitlePrefix, text);
    std::fflush(stdout);
}

void randomTrees(Session &session, uint64_t seed) {
    title(session, "arboles de busqueda aleatorios de 1 a 10000 nodos");
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int32_t> size(1, 10000);
    for (int i = 0; i < 200; ++i) {
        // Small sizes as often as large ones: the first 40 go from 1 to 40.
        int32_t n = i < 40 ? i + 1 : size(random);
        std::string description =
            "arbol aleatorio de " + std::to_string(n) + " nodos (semilla " + std::to_string(seed) + ")";
        checkTree(session, randomTree(n, random, description), i % 2 == 1);
    }
}

void deepShapes(Session &session) {
    title(session, "arboles completos, caminos en zigzag, cadenas y casi cadenas de hasta 10000 niveles");
    for (int levels = 1; levels <= 13; ++levels) checkTree(session, completeTree(levels), levels % 2 == 0);
    for (int32_t n : {2, 3, 100, 257, 1001, 10000}) {
        checkTree(session, zigzagTree(n), n % 2 == 1);
        for (bool leftLeaning : {true, false}) {
            checkTree(session, chainTree(n, leftLeaning, false), leftLeaning);
            checkTree(session, chainTree(n / 2, leftLeaning, true), !leftLeaning);
        }
    }
}

void extremeLabels(Session &session) {
    title(session, "etiquetas en INT32_MIN e INT32_MAX, negativas y repetidas");
    checkTree(session, insertionTree({0, INT32_MIN, INT32_MAX, -1, 1}, "arbol con INT32_MIN e INT32_MAX"), true);
    checkTree(session, insertionTree({-5, -10, -1, -7, -3}, "arbol de etiquetas negativas"), false);
    // Insertion sends equal keys right: a chain of equal labels.
    checkTree(session, insertionTree({4, 4, 4, 2, 2, 6, 6}, "arbol de etiquetas repetidas"), true);
    checkTree(session, insertionTree(std::vector<int32_t>(3000, INT32_MIN), "cadena de 3000 etiquetas INT32_MIN"),
              false);
}

void nonNullEntry(Session &session, uint64_t seed) {
    title(session, "predecesor no nulo a la entrada: dos arboles seguidos y el mismo arbol dos veces");
    std::mt19937_64 random(seed + 1);
    for (int32_t n : {1, 5, 1000, 10000}) {
        std::string first = "primer arbol de " + std::to_string(n) + " nodos (semilla " + std::to_string(seed) + ")";
        std::string both =
            "dos arboles de " + std::to_string(n) + " nodos enlazados seguidos (semilla " + std::to_string(seed) + ")";
        TestTree a = randomTree(n, random, first);
        TestTree b = randomTree(n, random, "segundo arbol");
        EntryNode entry = makeEntry(0);
        Node *pv = link(session, a, entry, first);
        expectLinked(session, {&a}, entry, pv, first);
        // The second call hangs b behind a's last node, which pv holds.
        pv = session.link(b, pv, both, true);
        expectLinked(session, {&a, &b}, entry, pv, both);
        releaseTree(a);
        releaseTree(b);
        std::free(entry.node);

        std::string twice = "el mismo arbol de " + std::to_string(n) + " nodos enlazado dos veces";
        TestTree t = randomTree(n, random, twice);
        EntryNode none;
        link(session, t, none, twice);
        Node *again = link(session, t, none, twice);
        expectLinked(session, {&t}, none, again, twice);
        releaseTree(t);
    }
}

void emptyTree(Session &session) {
    title(session, "arbol vacio: todo queda como estaba");
    TestTree empty;
    empty.description = "arbol vacio";
    EntryNode none;
    if (link(session, empty, none, "arbol vacio") != nullptr && session.checks())
        failWith("arbol vacio: la variable del predecesor dejo de ser NULL");
    EntryNode entry = makeEntry(3);
    Node *pv = link(session, empty, entry, "arbol vacio detras de un nodo de entrada");
    expectLinked(session, {&empty}, entry, pv, "arbol vacio detras de un nodo de entrada");
    std::free(entry.node);
}

}  // namespace

std::optional<std::string> Session::check(const std::vector<const TestTree *> &trees, const EntryNode &entry,
                                          const Node *pv, const std::string &description) {
    return checkLinking(trees, entry, pv, description);
}

void runChecks(uint64_t seed, Session &session, Trees trees) {
    emptyTree(session);
    extremeLabels(session);
    nonNullEntry(session, seed);
    deepShapes(session);
    if (trees == Trees::kAll) randomTrees(session, seed);
}

}  // namespace extra
