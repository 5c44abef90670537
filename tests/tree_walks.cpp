/*
 * Recursive walks turn a tree into values that tests can compare: node pointers, labels, a height,
 * an equality or a string. They follow left and right alone, so prev and next may hold anything,
 * and their recursion goes as deep as the tree.
 */
#include "tests/tree_walks.h"

#include <algorithm>

namespace testwalk {
namespace {

void collect(Node *t, std::vector<Node *> &out) {
    if (t == nullptr) return;
    collect(t->left, out);
    out.push_back(t);
    collect(t->right, out);
}

}  // namespace

std::vector<Node *> inOrder(Node *t) {
    std::vector<Node *> nodes;
    collect(t, nodes);
    return nodes;
}

std::vector<int32_t> inOrderLabels(Node *t) {
    std::vector<int32_t> labels;
    for (const Node *node : inOrder(t)) labels.push_back(node->x);
    return labels;
}

int height(const Node *t) {
    if (t == nullptr) return 0;
    return 1 + std::max(height(t->left), height(t->right));
}

bool sameTree(const Node *a, const Node *b) {
    // With at least one side null, the pointers are equal just when both are, so a missing child
    // matches only a missing child.
    if (a == nullptr || b == nullptr) return a == b;
    return a->x == b->x && sameTree(a->left, b->left) && sameTree(a->right, b->right);
}

std::string describe(const Node *t) {
    if (t == nullptr) return "-";
    std::string label = std::to_string(t->x);
    if (t->left == nullptr && t->right == nullptr) return label;
    return label + "(" + describe(t->left) + "," + describe(t->right) + ")";
}

}  // namespace testwalk
