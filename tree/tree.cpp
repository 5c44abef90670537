#include "tree/tree.h"

#include <cstdio>
#include <cstdlib>

namespace tree {
namespace {

// Every node starts with prev and next pointing at itself. A node is never its
// own predecessor or successor, so a link that a solution never wrote fails
// every check the same way on every run, while null stays a right answer at
// both ends of the list and no check ever follows garbage.
Node *allocNode(int32_t x) {
    Node *node = static_cast<Node *>(std::malloc(sizeof(Node)));
    if (node == nullptr) {
        std::fputs(kOutOfMemoryText, stderr);
        std::exit(1);
    }
    node->x = x;
    node->prev = node;
    node->next = node;
    return node;
}

}  // namespace

Node *newNode(int32_t x, Node *left, Node *right) {
    Node *node = allocNode(x);
    node->left = left;
    node->right = right;
    return node;
}

Node *copyTree(const Node *t) {
    if (t == nullptr) return nullptr;
    Node *copy = allocNode(t->x);
    copy->left = copyTree(t->left);
    copy->right = copyTree(t->right);
    return copy;
}

void freeTree(Node *t) {
    if (t == nullptr) return;
    freeTree(t->left);
    freeTree(t->right);
    std::free(t);
}

Node *buildBalanced(int32_t lo, int32_t hi) {
    if (lo > hi) return nullptr;
    int32_t m = (lo + hi + 1) / 2;
    Node *node = allocNode(m);
    node->left = buildBalanced(lo, m - 1);
    node->right = buildBalanced(m + 1, hi);
    return node;
}

Node *buildLeftChain(int32_t lo, int32_t hi) {
    if (lo > hi) return nullptr;
    Node *node = allocNode(hi);
    node->left = buildLeftChain(lo, hi - 1);
    node->right = nullptr;
    return node;
}

Node *buildRightChain(int32_t lo, int32_t hi) {
    if (lo > hi) return nullptr;
    Node *node = allocNode(lo);
    node->left = nullptr;
    node->right = buildRightChain(lo + 1, hi);
    return node;
}

}  // namespace tree
