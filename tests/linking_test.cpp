// The contract of asignarPrev, checked on the project's own solution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tree_walks.h"
#include "tree/tree.h"

namespace {

using tree::newNode;

// The last two arguments of newNode are the left and the right child.
Node *leaf(int32_t x) { return newNode(x, nullptr, nullptr); }

// Holds a maker instead of a tree because asignarPrev writes into the nodes: each test builds its
// own and frees it in TearDown.
struct TreeCase {
    const char *name;
    Node *(*make)();
};

// Repeated and unordered labels catch a solution that goes by label and not by position. The
// chains of 10000 nodes make the recursion as deep as the tree has nodes, on either side.
const TreeCase kTrees[] = {
    {"SingleNode", [] { return leaf(5); }},
    {"RootWithRightChild", [] { return newNode(1, nullptr, leaf(2)); }},
    {"RootWithLeftChild", [] { return newNode(2, leaf(1), nullptr); }},
    {"RepeatedLabels", [] { return newNode(2, leaf(1), leaf(1)); }},
    {"LabelsOutOfOrder", [] { return newNode(1, newNode(9, nullptr, leaf(4)), leaf(0)); }},
    {"SevenNodes",
     [] { return newNode(5, newNode(2, leaf(1), newNode(4, leaf(3), nullptr)), newNode(7, leaf(6), nullptr)); }},
    {"Balanced1000", [] { return tree::buildBalanced(1, 1000); }},
    {"LeftChain10000", [] { return tree::buildLeftChain(1, 10000); }},
    {"RightChain10000", [] { return tree::buildRightChain(1, 10000); }},
};

// Runs asignarPrev on one tree behind a null variable or behind a caller's node.
class ContractTest : public ::testing::TestWithParam<std::tuple<TreeCase, bool>> {
  protected:
    // Records the tree before any linking, so that expectContract can tell what the call changed.
    // The in-order vector is the expected list.
    void SetUp() override {
        root = std::get<0>(GetParam()).make();
        copy = tree::copyTree(root);
        nodes = testwalk::inOrder(root);
        // The child pointers are kept as well as the copy, so that the very same nodes must still
        // hang in the same places.
        for (Node *node : nodes) children.push_back({node->left, node->right});
        if (std::get<1>(GetParam())) entry = &caller;
    }
    void TearDown() override {
        tree::freeTree(root);
        tree::freeTree(copy);
    }

    // Checks every row of the contract for the call that left pv.
    void expectContract(Node *pv) {
        // Each tree of kTrees has at least one node, so k is not 0 and both nodes[0] and nodes[k -
        // 1] exist.
        size_t k = nodes.size();
        EXPECT_EQ(pv, nodes[k - 1]);
        EXPECT_EQ(nodes[0]->prev, entry);
        // Stops at the first wrong link, since a chain of 10000 nodes could otherwise print
        // thousands of failures.
        for (size_t i = 1; i < k; ++i) ASSERT_EQ(nodes[i]->prev, nodes[i - 1]) << "node " << i;
        for (size_t i = 0; i + 1 < k; ++i) ASSERT_EQ(nodes[i]->next, nodes[i + 1]) << "node " << i;
        EXPECT_EQ(nodes[k - 1]->next, nullptr);
        // Of the caller's node only next may change. Its prev points to itself, a value that a
        // stray write of null or of a tree node would spoil.
        if (entry != nullptr) {
            EXPECT_EQ(caller.next, nodes[0]);
            EXPECT_EQ(caller.x, 42);
            EXPECT_EQ(caller.prev, &caller);
        }
        EXPECT_TRUE(testwalk::sameTree(root, copy));
        for (size_t i = 0; i < k; ++i) {
            ASSERT_EQ(nodes[i]->left, children[i].first);
            ASSERT_EQ(nodes[i]->right, children[i].second);
        }
    }

    Node *root = nullptr;
    Node *copy = nullptr;
    std::vector<Node *> nodes;  // in in-order, as the list must run
    std::vector<std::pair<Node *, Node *>> children;
    Node caller{42, nullptr, nullptr, &caller, nullptr};  // prev must stay as it is
    Node *entry = nullptr;                                // the variable's value on entry
};

// The variable is a local that starts at entry and must end at the last node in in-order.
TEST_P(ContractTest, LinksEveryNodeInOrderBehindTheEntryValue) {
    Node *pv = entry;
    asignarPrev(root, &pv);
    expectContract(pv);
}

// The second call must not rely on what the links held before it.
TEST_P(ContractTest, RewritesStaleLinksFromAnEarlierLinking) {
    Node *stale = nullptr;
    asignarPrev(root, &stale);
    // Points each link at the middle node, nodes[3] of 7 for instance. The last node's next is
    // then not null, so the call has to write the null itself.
    for (Node *node : nodes) node->next = node->prev = nodes[nodes.size() / 2];
    Node *pv = entry;
    asignarPrev(root, &pv);
    expectContract(pv);
}

// Combines 9 trees with both entry values, so each TEST_P above runs 18 times.
INSTANTIATE_TEST_SUITE_P(Trees, ContractTest, ::testing::Combine(::testing::ValuesIn(kTrees), ::testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "BehindCallerNode" : "BehindNull");
                         });

TEST(EmptyTree, LeavesANullVariableNull) {
    Node *pv = nullptr;
    asignarPrev(nullptr, &pv);
    EXPECT_EQ(pv, nullptr);
}

// With no node to link, the next of the caller's node must go on pointing to other and not be
// cleared.
TEST(EmptyTree, LeavesTheCallerNodeAndTheVariableAlone) {
    Node other{7, nullptr, nullptr, nullptr, nullptr};
    Node caller{0, nullptr, nullptr, nullptr, &other};
    Node *pv = &caller;
    asignarPrev(nullptr, &pv);
    EXPECT_EQ(pv, &caller);
    EXPECT_EQ(caller.next, &other);
}

// In in-order the first tree ends at its right child, label 3, and the right chain begins at its
// root, label 4. Keeping pv between the calls joins those two nodes in both directions.
TEST(Chaining, ASecondTreeHangsBehindTheFirstWhenTheVariableIsKept) {
    Node *first = tree::buildBalanced(1, 3);
    Node *second = tree::buildRightChain(4, 5);
    Node *pv = nullptr;
    asignarPrev(first, &pv);
    asignarPrev(second, &pv);
    EXPECT_EQ(first->right->next, second);
    EXPECT_EQ(second->prev, first->right);
    EXPECT_EQ(pv, second->right);
    tree::freeTree(first);
    tree::freeTree(second);
}

}  // namespace
