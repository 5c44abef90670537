#include "harness/fixed_cases.h"

#include <cstdio>

#include "harness/checks.h"
#include "harness/judge_lines.h"
#include "tree/tree.h"

namespace harness {
namespace {

using tree::newNode;

// Copies root, links it behind *pv and checks that the linking left labels
// and shape alone. Returns the copy, which the caller releases.
Node *linkAndCompare(Node *root, Node **pv) {
    Node *copy = tree::copyTree(root);
    asignarPrev(root, pv);
    compareTrees(root, copy);
    return copy;
}

// Checks the list of a small case: the variable holds the last node, each
// prev walked back from the last node, then each next walked forward.
void checkList(const Node *pv, Node *const *nodes, int count) {
    checkSameNode(pv, nodes[count - 1]);
    for (int i = count - 1; i >= 0; --i) checkSameNode(nodes[i]->prev, i > 0 ? nodes[i - 1] : nullptr);
    for (int i = 0; i < count; ++i) checkSameNode(nodes[i]->next, i + 1 < count ? nodes[i + 1] : nullptr);
}

// Runs one small case whose nodes are given in in-order, root included.
void runListCase(const char *title, Node *root, Node *const *nodes, int count, Node **pv) {
    std::puts(title);
    Node *copy = linkAndCompare(root, pv);
    checkList(*pv, nodes, count);
    tree::freeTree(root);
    tree::freeTree(copy);
}

}  // namespace

void runFixedCases() {
    std::puts(kCasesRule);
    std::puts(kCasesHeading);
    std::puts(kCasesRule);
    std::puts("");

    Node *pv = nullptr;

    std::puts(kNullCaseTitle);
    Node *empty = nullptr;
    asignarPrev(empty, &pv);
    compareTrees(empty, nullptr);
    compareTrees(pv, nullptr);

    // Case 1 has just shown that pv is null, so this case does not reset it.
    Node *five = newNode(5, nullptr, nullptr);
    runListCase(kOneNodeCaseTitle, five, &five, 1, &pv);

    {
        Node *two = newNode(2, nullptr, nullptr);
        Node *one = newNode(1, nullptr, two);
        Node *nodes[] = {one, two};
        pv = nullptr;
        runListCase(kRightChildCaseTitle, one, nodes, 2, &pv);
    }
    {
        Node *one = newNode(1, nullptr, nullptr);
        Node *two = newNode(2, one, nullptr);
        Node *nodes[] = {one, two};
        pv = nullptr;
        runListCase(kLeftChildCaseTitle, two, nodes, 2, &pv);
    }
    {
        Node *left = newNode(1, nullptr, nullptr);
        Node *right = newNode(1, nullptr, nullptr);
        Node *two = newNode(2, left, right);
        Node *nodes[] = {left, two, right};
        pv = nullptr;
        runListCase(kBothChildrenCaseTitle, two, nodes, 3, &pv);
    }

    std::puts(kStatementCaseTitle);
    Node *n[8];  // n[k] is the node labelled k; n[0] is unused
    n[1] = newNode(1, nullptr, nullptr);
    n[3] = newNode(3, nullptr, nullptr);
    n[4] = newNode(4, n[3], nullptr);
    n[2] = newNode(2, n[1], n[4]);
    n[6] = newNode(6, nullptr, nullptr);
    n[7] = newNode(7, n[6], nullptr);
    n[5] = newNode(5, n[2], n[7]);
    pv = nullptr;
    Node *copy = linkAndCompare(n[5], &pv);
    for (int k = 1; k <= 7; ++k) checkSameNode(n[k]->prev, k > 1 ? n[k - 1] : nullptr);
    for (int k = 1; k <= 7; ++k) checkSameNode(n[k]->next, k < 7 ? n[k + 1] : nullptr);
    tree::freeTree(copy);
    tree::freeTree(n[5]);
}

}  // namespace harness
