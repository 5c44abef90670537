/*
 * Judges links by node identity and trees by label, ending the process at the first mismatch.
 * checkList combines the helpers: checkLinks recurses over the tree, then both ends of the list
 * are tested. Recursion goes as deep as the tree, so a chain of 10000 nodes needs that many nested
 * calls.
 */
#include "harness/checks.h"

#include <cstdio>
#include <cstdlib>

#include "harness/judge_lines.h"

namespace harness {
namespace {

[[noreturn]] void failOneNull() {
    std::fwrite(kOneNullText, 1, sizeof kOneNullText - 1, stderr);
    std::exit(1);
}

}  // namespace

void compareTrees(const Node *a, const Node *b) {
    if (a == nullptr) {
        if (b == nullptr) return;
        std::fprintf(stderr, kFirstNullFormat, b->x);
        std::exit(1);
    }
    if (b == nullptr) {
        std::fprintf(stderr, kSecondNullFormat, a->x);
        std::exit(1);
    }
    if (a->x != b->x) {
        std::fprintf(stderr, kLabelsDifferFormat, a->x, b->x);
        std::exit(1);
    }
    compareTrees(a->left, b->left);
    compareTrees(a->right, b->right);
}

void checkSameNode(const Node *a, const Node *b) {
    if (a == b) return;
    // Equal links have returned, so a null here means exactly one is null.
    if (a == nullptr || b == nullptr) failOneNull();
    std::fprintf(stderr, kOtherNodeFormat, a->x, b->x);
    std::exit(1);
}

const Node *requireNode(const Node *link) {
    if (link == nullptr) failOneNull();
    return link;
}

void checkLinks(const Node *t) {
    if (t == nullptr) return;
    // A null prev fails here before its next is read, so the first node needs a sentinel before
    // it.
    checkSameNode(requireNode(t->prev)->next, t);
    checkLinks(t->left);
    checkLinks(t->right);
}

void checkValue(int32_t actual, int32_t expected) {
    if (actual == expected) return;
    std::fprintf(stderr, kWrongValueFormat, expected, actual);
    std::exit(1);
}

void checkList(const Node *t, int32_t n, const Node &sentinel, const Node *last) {
    checkLinks(t);
    checkValue(requireNode(last)->x, n);
    // checkLinks reads next only through some node's prev, so it would miss a stray link after the
    // last node.
    checkSameNode(requireNode(last)->next, nullptr);
    checkValue(requireNode(sentinel.next)->x, 1);
    checkSameNode(requireNode(sentinel.next)->prev, &sentinel);
}

}  // namespace harness
