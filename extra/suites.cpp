#include "extra/suites.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "extra/guard.h"
#include "extra/shapes.h"
#include "extra/verify.h"
#include "harness/judge_lines.h"

namespace extra {
namespace {

// Generous: a correct but quadratic solution links 10,000 nodes in well
// under a second.
constexpr unsigned kTreeSeconds = 10;

[[noreturn]] void failWith(const std::string &text) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::exit(1);
}

bool namingTrees = false;  // each tree is named before it is linked

// Starts the guard on linking the tree described, of levels levels, named
// first where the trees are.
void beginTree(const std::string &description, int32_t levels) {
    if (namingTrees) {
        std::printf("%s%s\n", harness::kMemoryTreePrefix, description.c_str());
        std::fflush(stdout);
    }
    beginLinking(description.c_str(), levels, kTreeSeconds);
}

// Links tree behind entry (or behind nothing) and returns what the variable
// holds afterwards; a solution that loops or crashes ends the run here.
Node *link(const TestTree &tree, const EntryNode &entry, const std::string &description) {
    Node *pv = entry.node;
    beginTree(description, tree.levels);
    asignarPrev(tree.root, &pv);
    endLinking();
    return pv;
}

// Links tree behind a fresh entry node, or behind null, checks every clause
// and releases the tree.
void checkTree(TestTree tree, bool withEntry) {
    EntryNode entry = withEntry ? makeEntry(-7) : EntryNode{};
    std::string description = tree.description + (withEntry ? ", detras de un nodo de entrada" : "");
    Node *pv = link(tree, entry, description);
    if (auto bad = checkLinking({&tree}, entry, pv, description)) failWith(*bad);
    releaseTree(tree);
    std::free(entry.node);
}

void title(const char *text) {
    std::printf("%s%s\n", harness::kExtraTitlePrefix, text);
    std::fflush(stdout);
}

void randomTrees(uint64_t seed) {
    title("arboles de busqueda aleatorios de 1 a 10000 nodos");
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int32_t> size(1, 10000);
    for (int i = 0; i < 200; ++i) {
        // Small sizes as often as large ones: the first 40 go from 1 to 40.
        int32_t n = i < 40 ? i + 1 : size(random);
        std::string description =
            "arbol aleatorio de " + std::to_string(n) + " nodos (semilla " + std::to_string(seed) + ")";
        checkTree(randomTree(n, random, description), i % 2 == 1);
    }
}

void deepShapes() {
    title("arboles completos, caminos en zigzag, cadenas y casi cadenas de hasta 10000 niveles");
    for (int levels = 1; levels <= 13; ++levels) checkTree(completeTree(levels), levels % 2 == 0);
    for (int32_t n : {2, 3, 100, 257, 1001, 10000}) {
        checkTree(zigzagTree(n), n % 2 == 1);
        for (bool leftLeaning : {true, false}) {
            checkTree(chainTree(n, leftLeaning, false), leftLeaning);
            checkTree(chainTree(n / 2, leftLeaning, true), !leftLeaning);
        }
    }
}

void extremeLabels() {
    title("etiquetas en INT32_MIN e INT32_MAX, negativas y repetidas");
    checkTree(insertionTree({0, INT32_MIN, INT32_MAX, -1, 1}, "arbol con INT32_MIN e INT32_MAX"), true);
    checkTree(insertionTree({-5, -10, -1, -7, -3}, "arbol de etiquetas negativas"), false);
    // Insertion sends equal keys right: a chain of equal labels.
    checkTree(insertionTree({4, 4, 4, 2, 2, 6, 6}, "arbol de etiquetas repetidas"), true);
    checkTree(insertionTree(std::vector<int32_t>(3000, INT32_MIN), "cadena de 3000 etiquetas INT32_MIN"), false);
}

void nonNullEntry(uint64_t seed) {
    title("predecesor no nulo a la entrada: dos arboles seguidos y el mismo arbol dos veces");
    std::mt19937_64 random(seed + 1);
    for (int32_t n : {1, 5, 1000, 10000}) {
        std::string first = "primer arbol de " + std::to_string(n) + " nodos (semilla " + std::to_string(seed) + ")";
        std::string both =
            "dos arboles de " + std::to_string(n) + " nodos enlazados seguidos (semilla " + std::to_string(seed) + ")";
        TestTree a = randomTree(n, random, first);
        TestTree b = randomTree(n, random, "segundo arbol");
        EntryNode entry = makeEntry(0);
        Node *pv = link(a, entry, first);
        if (auto bad = checkLinking({&a}, entry, pv, first)) failWith(*bad);
        // The second call hangs b behind a's last node, which pv holds.
        beginTree(both, b.levels);
        asignarPrev(b.root, &pv);
        endLinking();
        if (auto bad = checkLinking({&a, &b}, entry, pv, both)) failWith(*bad);
        releaseTree(a);
        releaseTree(b);
        std::free(entry.node);

        std::string twice = "el mismo arbol de " + std::to_string(n) + " nodos enlazado dos veces";
        TestTree t = randomTree(n, random, twice);
        EntryNode none;
        link(t, none, twice);
        Node *again = link(t, none, twice);
        if (auto bad = checkLinking({&t}, none, again, twice)) failWith(*bad);
        releaseTree(t);
    }
}

void emptyTree() {
    title("arbol vacio: todo queda como estaba");
    TestTree empty;
    empty.description = "arbol vacio";
    EntryNode none;
    if (link(empty, none, "arbol vacio") != nullptr)
        failWith("arbol vacio: la variable del predecesor dejo de ser NULL");
    EntryNode entry = makeEntry(3);
    Node *pv = link(empty, entry, "arbol vacio detras de un nodo de entrada");
    if (auto bad = checkLinking({&empty}, entry, pv, "arbol vacio detras de un nodo de entrada")) failWith(*bad);
    std::free(entry.node);
}

}  // namespace

void runChecks(uint64_t seed, bool eachTree, Trees trees) {
    namingTrees = eachTree;
    installGuard();
    emptyTree();
    extremeLabels();
    nonNullEntry(seed);
    deepShapes();
    if (trees == Trees::kAll) randomTrees(seed);
}

}  // namespace extra
