// The extended checks' pure parts: the shapes, the clause-by-clause check of
// a linking, and the profile's arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "extra/profile.h"
#include "extra/shapes.h"
#include "extra/verify.h"

namespace {

// C linkage makes this name the reference function defined elsewhere, although the declaration
// stands in an unnamed namespace.
extern "C" void asignarPrevReferencia(Node *t, Node **pv);

// Compares the recorded labels x one by one in the order of nodes. Equal neighbours pass, since
// the test is for a strict decrease, and a tree of no or one node passes too.
bool isSearchTree(const extra::TestTree &tree) {
    for (size_t i = 1; i < tree.nodes.size(); ++i) {
        if (tree.x[i - 1] > tree.x[i]) return false;
    }
    return true;
}

TEST(Shapes, EveryShapeIsASearchTreeOfItsSize) {
    std::mt19937_64 random(1);
    std::vector<extra::TestTree> trees;
    trees.push_back(extra::randomTree(500, random, "r"));
    trees.push_back(extra::completeTree(5));
    trees.push_back(extra::zigzagTree(101));
    trees.push_back(extra::chainTree(300, true, false));
    trees.push_back(extra::chainTree(300, false, true));
    // Expected sizes, in the order of the pushes above. completeTree takes levels, so 5 gives 2^5
    // - 1 = 31 nodes, and the last chain has 600 because its third argument doubles the 300.
    const size_t sizes[] = {500, 31, 101, 300, 600};
    for (size_t i = 0; i < trees.size(); ++i) {
        EXPECT_EQ(trees[i].nodes.size(), sizes[i]) << i;
        EXPECT_TRUE(isSearchTree(trees[i])) << i;
        extra::releaseTree(trees[i]);
    }
}

TEST(Shapes, AZigzagTurnsAtEveryLevel) {
    extra::TestTree tree = extra::zigzagTree(6);
    const Node *node = tree.root;
    // Six nodes in a zigzag have five links, so five levels are looked at. At even levels the left
    // child must be missing and the walk goes right; at odd levels it is the reverse.
    for (int level = 0; level < 5; ++level) {
        ASSERT_NE(node, nullptr);
        bool right = level % 2 == 0;
        EXPECT_EQ(right ? node->left : node->right, nullptr) << level;
        node = right ? node->right : node->left;
    }
    extra::releaseTree(tree);
}

// One fault planted in a correct linking of the random tree of 5 nodes
// labelled 1 to 5 behind an entry node, and the diagnostic it must give.
struct FaultCase {
    const char *label;
    // Gets the tree, the predecessor variable by address and the entry node, so that a fault can
    // be put in any of the three.
    std::function<void(extra::TestTree &, Node **pv, Node *entry)> plant;
    // Leaves out the tree's name and the colon, which the test puts in front. Null means that no
    // fault is planted and the check must find nothing.
    const char *diagnostic;
};

class VerifyTest : public ::testing::TestWithParam<FaultCase> {};

// Links the tree with the reference first and then plants the fault, so that the planted change is
// the one thing wrong when checkLinking looks.
TEST_P(VerifyTest, NamesTheTreeTheNodeAndTheLink) {
    std::mt19937_64 random(3);
    extra::TestTree tree = extra::randomTree(5, random, "arbol de prueba");
    extra::EntryNode entry = extra::makeEntry(-7);
    Node *pv = entry.node;
    asignarPrevReferencia(tree.root, &pv);
    GetParam().plant(tree, &pv, entry.node);
    // pv is passed after plant has run, because one of the faults moves it back to node 4.
    std::optional<std::string> found = extra::checkLinking({&tree}, entry, pv, "arbol de prueba");
    if (GetParam().diagnostic == nullptr) {
        // The streamed *found is evaluated just when the expectation fails, that is, when found
        // holds a value.
        EXPECT_FALSE(found) << *found;
    } else {
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, std::string("arbol de prueba: ") + GetParam().diagnostic);
    }
    extra::releaseTree(tree);
    // The entry node is no part of the tree, so releaseTree leaves it to be freed here.
    std::free(entry.node);
}

// The check may compare this address but must not read through it, or the test would crash instead
// of giving "apunta fuera del arbol".
Node *kFreed = reinterpret_cast<Node *>(0x10);  // an address no node has

INSTANTIATE_TEST_SUITE_P(
    Faults, VerifyTest,
    ::testing::Values(
        FaultCase{"none", [](extra::TestTree &, Node **, Node *) {}, nullptr},
        FaultCase{"next skips a node", [](extra::TestTree &t, Node **, Node *) { t.nodes[1]->next = t.nodes[3]; },
                  "el next del nodo 2 (posicion 2 de 5) apunta al nodo 4; debia apuntar al nodo 3"},
        FaultCase{"prev outside the tree", [](extra::TestTree &t, Node **, Node *) { t.nodes[2]->prev = kFreed; },
                  "el prev del nodo 3 (posicion 3 de 5) apunta fuera del arbol; debia apuntar al nodo 2"},
        FaultCase{"a cycle", [](extra::TestTree &t, Node **, Node *) { t.nodes[4]->next = t.nodes[0]; },
                  "el next del nodo 5 (posicion 5 de 5) apunta al nodo 1; debia ser NULL"},
        FaultCase{"first prev null", [](extra::TestTree &t, Node **, Node *) { t.nodes[0]->prev = nullptr; },
                  "el prev del nodo 1 (posicion 1 de 5) es NULL; debia apuntar al nodo de entrada"},
        FaultCase{"never written", [](extra::TestTree &t, Node **, Node *) { t.nodes[3]->prev = t.nodes[3]; },
                  "el prev del nodo 4 (posicion 4 de 5) apunta al propio nodo (nunca se escribio); "
                  "debia apuntar al nodo 3"},
        FaultCase{"a label changed", [](extra::TestTree &t, Node **, Node *) { t.nodes[0]->x = 9; },
                  "la etiqueta del nodo 1 (posicion 1 de 5) cambio a 9"},
        FaultCase{"variable left early", [](extra::TestTree &t, Node **pv, Node *) { *pv = t.nodes[3]; },
                  "la variable del predecesor apunta al nodo 4; debia apuntar al nodo 5"},
        FaultCase{"entry's prev written", [](extra::TestTree &, Node **, Node *e) { e->prev = nullptr; },
                  "el prev del nodo de entrada cambio"},
        FaultCase{"entry's next left", [](extra::TestTree &, Node **, Node *e) { e->next = nullptr; },
                  "el next del nodo de entrada es NULL; debia apuntar al nodo 1"}),
    [](const ::testing::TestParamInfo<FaultCase> &info) {
        // googletest takes letters, digits and underscores in a test name, so "entry's prev
        // written" becomes entry_s_prev_written. Two labels that differ just in punctuation would
        // collide.
        std::string name;
        for (const char *p = info.param.label; *p != '\0'; ++p) name += std::isalnum(*p) ? *p : '_';
        return name;
    });

TEST(Profile, ExponentOfLinearAndQuadraticGrowthAgainstALinearReference) {
    std::vector<extra::SizeTime> linear, quadratic;
    for (int n : {1000, 2000, 4000, 8000}) {
        // The third value is the time divided by n, as against a reference that takes n. For n =
        // 1000 the linear row is 3000 and 3, and the quadratic one is 10000 and 10.
        linear.push_back({n, 3.0 * n, 3.0});
        quadratic.push_back({n, 0.01 * n * n, 0.01 * n});
    }
    EXPECT_NEAR(extra::growthExponent(linear), 1.0, 1e-9);
    EXPECT_NEAR(extra::growthExponent(quadratic), 2.0, 1e-9);
    EXPECT_NEAR(extra::linkRatio(linear), 3.0, 1e-9);
    // One size gives no slope to measure, and the answer for it is 0.
    EXPECT_EQ(extra::growthExponent({linear[0]}), 0.0);
}

TEST(Profile, SizeSumsTheSolutionsLeastTimesAndTakesTheGeometricMeanOfTheTreesRatios) {
    extra::SizeTime size = extra::sizeOf(1000, {{2.0, 1.0}, {8.0, 2.0}, {16.0, 2.0}});
    EXPECT_EQ(size.n, 1000);
    EXPECT_DOUBLE_EQ(size.solutionUs, 26.0);
    EXPECT_NEAR(size.ratio, 4.0, 1e-12);  // ratios 2, 4 and 8
}

// A quadratic solution's least times per size, whatever a loaded machine
// added to its other spans: only the least reach the fit.
TEST(Profile, QuadraticLeastTimesGiveAnExponentOfTwo) {
    std::vector<extra::SizeTime> sizes;
    for (int n : {1778, 3162, 5623, 10000}) {
        double referenceUs = 0.001 * n, solutionUs = 0.92e-3 * 1.5 * n * n;
        sizes.push_back(extra::sizeOf(n, {{solutionUs, referenceUs}, {solutionUs / 2, referenceUs * 2}}));
    }
    EXPECT_NEAR(extra::growthExponent(sizes), 2.0, 1e-9);
}

struct SpanCase {
    double oneUs;
    int links;
};

class LinksPerSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(LinksPerSpan, FillASpanOfAMillisecondOrTakeOneLink) {
    EXPECT_EQ(extra::linksPerSpan(GetParam().oneUs, 1000), GetParam().links);
}

INSTANTIATE_TEST_SUITE_P(Profile, LinksPerSpan,
                         ::testing::Values(SpanCase{0.5, 2000}, SpanCase{3.0, 333}, SpanCase{400, 2}, SpanCase{500, 1},
                                           SpanCase{2500, 1},
                                           // A link too short for the clock: capped.
                                           SpanCase{0.0, 1000000}, SpanCase{-1.0, 1000000}));

}  // namespace
