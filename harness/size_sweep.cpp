#include "harness/size_sweep.h"

#include <cstdint>
#include <cstdio>

#include "harness/call_report.h"
#include "harness/checks.h"
#include "harness/judge_lines.h"
#include "tree/tree.h"

namespace harness {

void runSizeSweep(void (*announce)(int32_t n, int shape)) {
    const bool reporting = checked();
    if (!reporting) std::printf(kSweepTitleFormat, kSweepMaxSize);
    // Stands before every tree's first node, so that every node has a prev.
    Node sentinel;
    int32_t call = 0;
    for (int32_t n = 1; n <= kSweepMaxSize; ++n) {
        int shape = 0;
        // Links the tree of labels 1 to n behind the sentinel, checks its
        // list from both ends (or has the checker check it) and releases it.
        tree::forEachShape(n, [&](Node *t) {
            if (announce != nullptr) announce(n, shape++);
            Node *last = linkBehind(t, sentinel);
            if (reporting) {
                report(ReportKind::kSweepCall, call++, t, last, &sentinel);
            } else {
                checkList(t, n, sentinel, last);
            }
            tree::freeTree(t);
        });
    }
}

}  // namespace harness
