// The trees of the extended checks: shapes the judge's workload lacks, built
// without recursion so that any depth fits, with every node listed in
// in-order so that a check can name a node without following a link.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tree/asignar_prev.h"

namespace extra {

/*
 * A tree under check. nodes lists every node in in-order; x, left and right
 * of each are also kept apart, so that what the solution changed is found
 * without trusting the nodes. The tree is released through nodes, never
 * through the links, which the solution may have broken.
 */
struct TestTree {
    std::string description;  // e.g. "arbol aleatorio de 317 nodos (semilla 42)"
    Node *root = nullptr;
    std::vector<Node *> nodes;  // in in-order
    std::vector<int32_t> x;     // each node's label as built
    std::vector<Node *> left;   // each node's left child as built
    std::vector<Node *> right;  // each node's right child as built
    int32_t levels = 0;         // the depth: nodes on its longest path from the root
};

// Returns the search tree that inserting keys in this order gives, labelled
// by the keys.
TestTree insertionTree(const std::vector<int32_t> &keys, std::string description);

// Returns a random search tree of n nodes labelled 1 to n: the shape that a
// random insertion order gives.
TestTree randomTree(int32_t n, std::mt19937_64 &random, std::string description);

// Returns the complete tree of 2^levels - 1 nodes labelled 1 onwards.
TestTree completeTree(int levels);

// Returns a path of n nodes that turns at every level (right, left, ...).
TestTree zigzagTree(int32_t n);

// Returns a chain of n nodes leaning left or right; with leaves, every node
// of the chain also gets a leaf on its other side (a near-chain).
TestTree chainTree(int32_t n, bool leftLeaning, bool leaves);

// Returns tree with its in-order labels replaced by labels (same size).
TestTree relabelled(TestTree tree, const std::vector<int32_t> &labels, std::string description);

// Releases every node of tree through its list, whatever its links hold.
void releaseTree(TestTree &tree);

}  // namespace extra
