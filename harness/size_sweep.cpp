#include "harness/size_sweep.h"

#include <cstdint>
#include <cstdio>

#include "harness/checks.h"
#include "harness/judge_lines.h"
#include "tree/tree.h"

namespace harness {
namespace {

// Links the tree of labels 1 to n behind the sentinel, checks its list from
// both ends and releases it.
void sweepTree(Node *t, int32_t n, Node &sentinel) {
    checkList(t, n, sentinel, linkBehind(t, sentinel));
    tree::freeTree(t);
}

}  // namespace

void runSizeSweep(void (*announce)(int32_t n, int shape)) {
    std::printf(kSweepTitleFormat, kSweepMaxSize);
    // Stands before every tree's first node, so that every node has a prev.
    Node sentinel;
    for (int32_t n = 1; n <= kSweepMaxSize; ++n) {
        int shape = 0;
        tree::forEachShape(n, [&](Node *t) {
            if (announce != nullptr) announce(n, shape++);
            sweepTree(t, n, sentinel);
        });
    }
}

}  // namespace harness
