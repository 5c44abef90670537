#include "harness/fixed_cases.h"

#include <cstdio>

#include "harness/call_report.h"
#include "harness/checks.h"
#include "harness/fixed_trees.h"
#include "harness/judge_lines.h"
#include "tree/tree.h"

namespace harness {

void runFixedCases() {
    const bool reporting = checked();
    if (!reporting) {
        std::puts(kCasesRule);
        std::puts(kCasesHeading);
        std::puts(kCasesRule);
        std::puts("");
    }

    Node *pv = nullptr;
    for (int i = 0; i < kFixedCaseCount; ++i) {
        const FixedCase &fixed = kFixedCases[i];
        if (!reporting) std::puts(fixed.title);
        Node *nodes[kMostFixedNodes];
        Node *root = fixed.build(nodes);
        Node *copy = reporting ? nullptr : tree::copyTree(root);
        if (fixed.resetsPv) pv = nullptr;
        asignarPrev(root, &pv);
        if (reporting) {
            report(ReportKind::kFixedCase, i, root, pv);
        } else {
            compareTrees(root, copy);
            fixed.checkLinks(pv, nodes, fixed.count);
        }
        tree::freeTree(root);
        tree::freeTree(copy);
    }
}

}  // namespace harness
