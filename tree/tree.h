// Building, copying and releasing whole trees of Node records.
#pragma once

#include <cstdint>

#include "tree/asignar_prev.h"

namespace tree {

// On standard error, when no node can be allocated: one of the judge's
// lines (harness/judge_lines.h names it), which stands here so that the
// trees need nothing above them.
constexpr char kOutOfMemoryText[] = "Memoria agotada: no se pudo crear un nodo\n";

// Returns a new node labelled x with the given children, linked in unchanged.
Node *newNode(int32_t x, Node *left, Node *right);

// Returns a new tree with t's shape and labels (null for null); t is not changed.
Node *copyTree(const Node *t);

// Releases every node reachable from t through left and right, once each.
void freeTree(Node *t);

// Returns a balanced search tree of the labels lo to hi, or null when lo > hi.
Node *buildBalanced(int32_t lo, int32_t hi);

// Returns a chain of the labels lo to hi whose every node has only a left child.
Node *buildLeftChain(int32_t lo, int32_t hi);

// Returns a chain of the labels lo to hi whose every node has only a right child.
Node *buildRightChain(int32_t lo, int32_t hi);

// The generated shapes: the balanced tree, the left chain, the right chain.
constexpr int kShapeCount = 3;

// Returns the tree of shape (0 to kShapeCount - 1, in the order above) of
// the labels 1 to n.
inline Node *buildShape(int shape, int32_t n) {
    if (shape == 0) return buildBalanced(1, n);
    if (shape == 1) return buildLeftChain(1, n);
    return buildRightChain(1, n);
}

// Hands visit every shape of the labels 1 to n, built in their order;
// visit owns each tree it gets.
template <class Visit>
void forEachShape(int32_t n, Visit visit) {
    visit(buildShape(0, n));
    visit(buildShape(1, n));
    visit(buildShape(2, n));
}

}  // namespace tree
