// Walks over trees that the tests use to look at what was built or linked.
#pragma once

#include <string>
#include <vector>

#include "tree/asignar_prev.h"

namespace testwalk {

// Returns the nodes of t in in-order of its shape.
std::vector<Node *> inOrder(Node *t);

// Returns the labels of t in in-order of its shape.
std::vector<int32_t> inOrderLabels(Node *t);

// Returns the number of nodes on the longest path from t down, 0 for null.
int height(const Node *t);

// Returns whether a and b have the same shape and the same labels.
bool sameTree(const Node *a, const Node *b);

// Returns t in pre-order with its empty children, as "3(2(1,-),5(4,-))"; a
// leaf is its label alone and the empty tree is "-".
std::string describe(const Node *t);

}  // namespace testwalk
