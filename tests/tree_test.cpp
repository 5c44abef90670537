// The node operations and the three builders.
#include "tree/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "tests/tree_walks.h"

namespace {

using testwalk::describe;
using testwalk::height;
using testwalk::inOrderLabels;

// Every node of t still has the self-links that allocation gave it.
bool allSelfLinked(Node *t) {
    // The walk follows left and right alone, so it reaches the nodes whatever prev and next hold.
    // The empty tree gives true, because there is no node to object.
    for (const Node *node : testwalk::inOrder(t)) {
        if (node->prev != node || node->next != node) return false;
    }
    return true;
}

// One row drives one builder over one range. Large trees leave shape null and are checked by root,
// height and in-order labels instead.
struct ShapeCase {
    const char *name;
    Node *(*build)(int32_t, int32_t);
    int32_t hi;         // the range is 1 to hi
    const char *shape;  // describe() of the tree, or null when too large to spell
    int32_t root;       // label of the root, 0 for the empty tree
    int height;
};

class BuilderTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BuilderTest, BuildsTheShapeWithLabelsOneToHiInOrder) {
    const ShapeCase &c = GetParam();
    Node *t = c.build(1, c.hi);
    if (c.shape != nullptr) {
        EXPECT_EQ(describe(t), c.shape);
    }
    // Labels start at 1 here, so 0 can stand for the null root without clashing with a real one.
    EXPECT_EQ(t == nullptr ? 0 : t->x, c.root);
    EXPECT_EQ(height(t), c.height);
    // For hi = 0 the vector is empty, which is what the walk of a null tree returns.
    std::vector<int32_t> expected(c.hi > 0 ? c.hi : 0);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(inOrderLabels(t), expected);
    EXPECT_TRUE(allSelfLinked(t));
    tree::freeTree(t);
}

// The balanced rows follow from sending k / 2 nodes to the left. With 4 labels, two go left, 3 is
// the root and 4 goes right, hence "3(2(1,-),4)". With 10000, the root is 5001 and the height 14,
// since 10000 lies between 2^13 and 2^14 - 1.
const ShapeCase kShapes[] = {
    {"BalancedEmpty", tree::buildBalanced, 0, "-", 0, 0},
    {"LeftEmpty", tree::buildLeftChain, 0, "-", 0, 0},
    {"RightEmpty", tree::buildRightChain, 0, "-", 0, 0},
    {"BalancedOne", tree::buildBalanced, 1, "1", 1, 1},
    {"LeftOne", tree::buildLeftChain, 1, "1", 1, 1},
    {"RightOne", tree::buildRightChain, 1, "1", 1, 1},
    {"BalancedTwo", tree::buildBalanced, 2, "2(1,-)", 2, 2},
    {"LeftTwo", tree::buildLeftChain, 2, "2(1,-)", 2, 2},
    {"RightTwo", tree::buildRightChain, 2, "1(-,2)", 1, 2},
    {"BalancedThree", tree::buildBalanced, 3, "2(1,3)", 2, 2},
    {"BalancedFour", tree::buildBalanced, 4, "3(2(1,-),4)", 3, 3},
    {"BalancedFive", tree::buildBalanced, 5, "3(2(1,-),5(4,-))", 3, 3},
    {"LeftFive", tree::buildLeftChain, 5, "5(4(3(2(1,-),-),-),-)", 5, 5},
    {"RightFive", tree::buildRightChain, 5, "1(-,2(-,3(-,4(-,5))))", 1, 5},
    {"BalancedHundred", tree::buildBalanced, 100, nullptr, 51, 7},
    {"LeftHundred", tree::buildLeftChain, 100, nullptr, 100, 100},
    {"RightHundred", tree::buildRightChain, 100, nullptr, 1, 100},
    {"BalancedTenThousand", tree::buildBalanced, 10000, nullptr, 5001, 14},
    {"LeftTenThousand", tree::buildLeftChain, 10000, nullptr, 10000, 10000},
    {"RightTenThousand", tree::buildRightChain, 10000, nullptr, 1, 10000},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Shapes, BuilderTest, ::testing::ValuesIn(kShapes),
                         [](const auto &info) { return std::string(info.param.name); });

// Counts the nodes of each subtree and checks the balanced split on the way.
int balancedCount(const Node *t, bool &split) {
    if (t == nullptr) return 0;
    int left = balancedCount(t->left, split);
    int right = balancedCount(t->right, split);
    int k = left + right + 1;
    // For k = 4 the halves must be 2 and 1, for k = 5 they must be 2 and 2. The flag is cleared
    // but not set here, so the caller has to start it at true.
    if (left != k / 2 || right != (k + 1) / 2 - 1) split = false;
    return k;
}

TEST(BuilderSizes, EveryBalancedTreeUpToAThousandSplitsAsTheRuleSays) {
    for (int32_t n = 1; n <= 1000; ++n) {
        Node *t = tree::buildBalanced(1, n);
        bool split = true;
        EXPECT_EQ(balancedCount(t, split), n);
        EXPECT_TRUE(split) << "n = " << n;
        // The n / 2 smallest labels lie to the left, so the root is the next one: 4 for n = 6 or
        // 7. Starting at n = 1 keeps t from being null.
        EXPECT_EQ(t->x, n / 2 + 1) << "n = " << n;
        tree::freeTree(t);
    }
}

TEST(BuilderSizes, ThreeShapesComeInBuilderOrder) {
    std::vector<std::string> seen;
    tree::forEachShape(3, [&](Node *t) {
        // The description is taken before the callback releases the tree; seen keeps strings, not
        // pointers into freed nodes.
        seen.push_back(describe(t));
        tree::freeTree(t);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"2(1,3)", "3(2(1,-),-)", "1(-,2(-,3))"}));
}

TEST(NewNode, LinksItsChildrenInUnchanged) {
    Node *leaf = tree::newNode(1, nullptr, nullptr);
    EXPECT_EQ(describe(leaf), "1");
    // From here leaf belongs to parent's tree and goes with it in the single freeTree below;
    // releasing it separately would free it twice.
    Node *parent = tree::newNode(2, leaf, nullptr);
    EXPECT_EQ(parent->left, leaf);
    EXPECT_EQ(parent->right, nullptr);
    EXPECT_EQ(inOrderLabels(parent), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(allSelfLinked(parent));
    tree::freeTree(parent);
}

TEST(CopyTree, OfTheEmptyTreeIsEmpty) {
    EXPECT_EQ(tree::copyTree(nullptr), nullptr);
    // Nothing is compared here: the check is that releasing a null tree returns.
    tree::freeTree(nullptr);
}

TEST(CopyTree, ReproducesRepeatedAndUnorderedLabelsWithNewNodes) {
    // In-order the labels read 1, 2, 9, 1, neither sorted nor distinct, so a copy that placed
    // nodes by comparing labels would come out with another shape.
    Node *t = tree::newNode(2, tree::newNode(1, nullptr, nullptr),
                            tree::newNode(1, tree::newNode(9, nullptr, nullptr), nullptr));
    Node *copy = tree::copyTree(t);
    EXPECT_EQ(describe(copy), "2(1,1(9,-))");
    std::vector<Node *> original = testwalk::inOrder(t);
    // Pointers are compared, not labels, since equal labels are expected in both trees.
    for (Node *node : testwalk::inOrder(copy)) {
        EXPECT_EQ(std::count(original.begin(), original.end(), node), 0);
    }
    tree::freeTree(t);
    // Describing the copy again after the original is gone shows that it does not depend on the
    // original's nodes.
    EXPECT_EQ(describe(copy), "2(1,1(9,-))");
    tree::freeTree(copy);
}

TEST(CopyTree, OfALinkedTreeCopiesNoLinks) {
    Node *t = tree::buildBalanced(1, 7);
    Node *pv = nullptr;
    // Linking first replaces the self-links, so a copy that carried prev and next over would fail
    // the check below.
    asignarPrev(t, &pv);
    Node *copy = tree::copyTree(t);
    EXPECT_TRUE(allSelfLinked(copy));
    tree::freeTree(copy);
    tree::freeTree(t);
}

}  // namespace
