#include "harness/fixed_trees.h"

#include "harness/checks.h"
#include "harness/judge_lines.h"
#include "tree/tree.h"

namespace harness {
namespace {

using tree::newNode;

Node *buildEmpty(Node **) { return nullptr; }

Node *buildFive(Node **nodes) { return nodes[0] = newNode(5, nullptr, nullptr); }

Node *buildRightChild(Node **nodes) {
    Node *two = newNode(2, nullptr, nullptr);
    Node *one = newNode(1, nullptr, two);
    nodes[0] = one;
    nodes[1] = two;
    return one;
}

Node *buildLeftChild(Node **nodes) {
    Node *one = newNode(1, nullptr, nullptr);
    Node *two = newNode(2, one, nullptr);
    nodes[0] = one;
    nodes[1] = two;
    return two;
}

Node *buildBothChildren(Node **nodes) {
    Node *left = newNode(1, nullptr, nullptr);
    Node *right = newNode(1, nullptr, nullptr);
    Node *two = newNode(2, left, right);
    nodes[0] = left;
    nodes[1] = two;
    nodes[2] = right;
    return two;
}

// The statement's tree: 5 over 2 and 7, 2 over 1 and 4, 4 over 3, 7 over 6.
Node *buildStatement(Node **nodes) {
    Node *n[kMostFixedNodes + 1];  // n[k] is the node labelled k; n[0] is unused
    n[1] = newNode(1, nullptr, nullptr);
    n[3] = newNode(3, nullptr, nullptr);
    n[4] = newNode(4, n[3], nullptr);
    n[2] = newNode(2, n[1], n[4]);
    n[6] = newNode(6, nullptr, nullptr);
    n[7] = newNode(7, n[6], nullptr);
    n[5] = newNode(5, n[2], n[7]);
    for (int k = 1; k <= kMostFixedNodes; ++k) nodes[k - 1] = n[k];
    return n[5];
}

// The empty tree leaves the predecessor variable null.
void checkEmpty(const Node *pv, Node *const *, int) { compareTrees(pv, nullptr); }

// A small case's list: the variable holds the last node, each prev walked
// back from the last node, then each next walked forward.
void checkSmallList(const Node *pv, Node *const *nodes, int count) {
    checkSameNode(pv, nodes[count - 1]);
    for (int i = count - 1; i >= 0; --i) checkSameNode(nodes[i]->prev, i > 0 ? nodes[i - 1] : nullptr);
    for (int i = 0; i < count; ++i) checkSameNode(nodes[i]->next, i + 1 < count ? nodes[i + 1] : nullptr);
}

// The statement's list: every prev walked forward, then every next; the
// variable is not checked.
void checkStatementList(const Node *, Node *const *nodes, int count) {
    for (int i = 0; i < count; ++i) checkSameNode(nodes[i]->prev, i > 0 ? nodes[i - 1] : nullptr);
    for (int i = 0; i < count; ++i) checkSameNode(nodes[i]->next, i + 1 < count ? nodes[i + 1] : nullptr);
}

}  // namespace

// Case 1 has just shown that the variable is null, so case 2 does not reset it.
const FixedCase kFixedCases[kFixedCaseCount] = {
    {kNullCaseTitle, buildEmpty, 0, false, checkEmpty},
    {kOneNodeCaseTitle, buildFive, 1, false, checkSmallList},
    {kRightChildCaseTitle, buildRightChild, 2, true, checkSmallList},
    {kLeftChildCaseTitle, buildLeftChild, 2, true, checkSmallList},
    {kBothChildrenCaseTitle, buildBothChildren, 3, true, checkSmallList},
    {kStatementCaseTitle, buildStatement, 7, true, checkStatementList},
};

}  // namespace harness
