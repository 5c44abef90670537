// The six hand-built cases of the judge's first phase, as data: the judge
// runs them, and the checker (checker/) builds the same trees to hold what
// a call left against them.
#pragma once

#include "tree/asignar_prev.h"

namespace harness {

// The most nodes a fixed case's tree has.
constexpr int kMostFixedNodes = 7;

/*
 * One fixed case: its title, its tree (build returns the root, or null, and
 * puts its count nodes in in-order into nodes, building children before
 * their parents), whether the predecessor variable is set to null before
 * its call, and its checks of the links, which follow compareTrees of the
 * linked tree against a copy made before the call.
 */
struct FixedCase {
    const char *title;
    Node *(*build)(Node **nodes);
    int count;
    bool resetsPv;
    void (*checkLinks)(const Node *pv, Node *const *nodes, int count);
};

// The six cases in the order they run.
constexpr int kFixedCaseCount = 6;
extern const FixedCase kFixedCases[kFixedCaseCount];

}  // namespace harness
