#include "checker/call_checks.h"

#include "checker/channel.h"
#include "checker/mirror.h"
#include "harness/checks.h"
#include "harness/fixed_trees.h"
#include "harness/judge_lines.h"
#include "tree/tree.h"

namespace checker {
namespace {

// Returns the nodes of mirror that stand where expected's nodes stand in
// expected, a tree of the same shape, into found.
void correspond(const Node *expected, Node *mirror, Node *const *expectedNodes, int count, Node **found) {
    if (expected == nullptr || mirror == nullptr) return;
    for (int i = 0; i < count; ++i) {
        if (expectedNodes[i] == expected) found[i] = mirror;
    }
    correspond(expected->left, mirror->left, expectedNodes, count, found);
    correspond(expected->right, mirror->right, expectedNodes, count, found);
}

}  // namespace

void checkFixedCall(RemoteMemory &memory, const harness::CallReport &report) {
    const harness::FixedCase &fixed = harness::kFixedCases[report.index];
    Node *expectedNodes[harness::kMostFixedNodes];
    Node *expected = fixed.build(expectedNodes);
    memory.look(0);
    Mirror mirror(memory, report.root, fixed.count);
    Node *pv = mirror.node(report.last, 1);
    if (!memory.permitted()) fail(harness::kUnreadableText);
    harness::compareTrees(mirror.root(), expected);
    Node *nodes[harness::kMostFixedNodes] = {};
    correspond(expected, mirror.root(), expectedNodes, fixed.count, nodes);
    fixed.checkLinks(pv, nodes, fixed.count);
    tree::freeTree(expected);
}

void checkShapeCall(RemoteMemory &memory, ListScratch &scratch, int32_t call, const harness::CallReport &report) {
    int32_t n = call / tree::kShapeCount + 1;
    Node *expected = tree::buildShape(call % tree::kShapeCount, n);
    memory.look(static_cast<size_t>(n) * sizeof(Node));
    if (!linkedAsBuilt(memory, expected, n, report.root, report.sentinel, report.last, scratch)) {
        Mirror mirror(memory, report.root, n);
        Node *sentinel = mirror.node(report.sentinel, 0);
        Node *last = mirror.node(report.last, 1);
        if (!memory.permitted()) fail(harness::kUnreadableText);
        harness::compareTrees(mirror.root(), expected);
        harness::checkList(mirror.root(), n, *harness::requireNode(sentinel), last);
    }
    tree::freeTree(expected);
}

}  // namespace checker
