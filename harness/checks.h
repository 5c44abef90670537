// The checks that judge what asignarPrev wrote. A check that passes is silent;
// one that fails writes one line to standard error and exits with status 1.
#pragma once

#include <cstdint>

#include "tree/asignar_prev.h"

namespace harness {

// Passes when a and b have the same shape and labels; reports the first
// difference met in pre-order, a's label before b's.
void compareTrees(const Node *a, const Node *b);

// Passes when a and b are the same link, both null included; a is the link
// found, b the one expected.
void checkSameNode(const Node *a, const Node *b);

// Returns link when it is a node; a null link fails as checkSameNode fails
// when one side is null, so that no check follows it.
const Node *requireNode(const Node *link);

// Passes when, for every node of t, the next of its prev is the node itself.
void checkLinks(const Node *t);

// Passes when actual equals expected; the text names expected first.
void checkValue(int32_t actual, int32_t expected);

// Passes when t, of labels 1 to n in in-order and linked behind sentinel
// with last left in the predecessor variable, is one list checked from both
// ends: checkLinks, last is n with a null next, and the node after sentinel
// is 1 with sentinel as its prev.
void checkList(const Node *t, int32_t n, const Node &sentinel, const Node *last);

// Links t behind sentinel, reset first, and returns the predecessor variable
// that the call left: how the sweep and the benchmark call asignarPrev, so
// that checkList can follow. Inline, for the benchmark's timed loop.
inline Node *linkBehind(Node *t, Node &sentinel) {
    sentinel = Node{0, nullptr, nullptr, nullptr, nullptr};
    Node *pv = &sentinel;
    asignarPrev(t, &pv);
    return pv;
}

}  // namespace harness
