#include "extra/profile.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "harness/call_report.h"
#include "tree/tree.h"

namespace extra {
namespace {

// From where the nodes outgrow a core's first-level cache (48 KiB here, 1000
// nodes of 48 bytes): below, a quadratic walk's step costs less and its
// time seems to grow faster than n^2.
constexpr int kSizes[] = {1778, 3162, 5623, 10000};
constexpr int kRounds = 3;             // of trees built anew, each tree linked in every one
constexpr int kSpansPerRound = 3;      // per tree and side, while the size's budget lasts
constexpr double kSpanUs = 1000;       // of links of one tree: the clock's cost is lost in it
constexpr double kSizeBudgetUs = 1e6;  // past this a size is the last one
constexpr int kShapes = 3;             // the balanced tree and both chains

// The thread's CPU time: what a moment the machine gives another process
// does not add to it, as it adds to the time on a clock.
double cpuUs() {
    struct timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Links t links times, each behind null.
void linkTimes(void (*link)(Node *, Node **), Node *t, int links) {
    for (int i = 0; i < links; ++i) {
        Node *pv = nullptr;
        link(t, &pv);
    }
}

/*
 * A tree whose labels are 1 to n, its nodes in one block in label order:
 * root is &nodes[root->x - 1]. Every size gets the same placement, whatever
 * the allocator did with the trees before (a list walked in an order that
 * memory does not follow costs more a step, and by how much depends on the
 * allocator's history).
 */
struct Block {
    std::vector<Node> nodes;
    Node *root;
};

// Returns a copy of t, whose labels are 1 to n, as a block, prev and next
// pointing at their own node as the builders leave them.
Block inLabelOrder(const Node *t, int n) {
    Block block{std::vector<Node>(static_cast<size_t>(n)), nullptr};
    auto at = [&](const Node *node) {
        return node == nullptr ? nullptr : &block.nodes[static_cast<size_t>(node->x - 1)];
    };
    block.root = at(t);
    std::vector<const Node *> pending = {t};
    while (!pending.empty()) {
        const Node *node = pending.back();
        pending.pop_back();
        if (node == nullptr) continue;
        Node *copy = at(node);
        *copy = {node->x, at(node->left), at(node->right), copy, copy};
        pending.push_back(node->left);
        pending.push_back(node->right);
    }
    return block;
}

}  // namespace

SizeTime sizeOf(int n, const std::vector<TreeTimes> &trees) {
    SizeTime size{n, 0, 1};
    for (const TreeTimes &tree : trees) {
        size.solutionUs += tree.solutionUs;
        size.ratio *= std::pow(tree.solutionUs / tree.referenceUs, 1.0 / static_cast<double>(trees.size()));
    }
    return size;
}

int linksPerSpan(double oneUs, double spanUs) {
    if (!(oneUs * 2 < spanUs)) return 1;
    return static_cast<int>(std::min(spanUs / std::max(oneUs, 1e-3), 1e6));
}

double growthExponent(const std::vector<SizeTime> &sizes) {
    if (sizes.size() < 2) return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const SizeTime &size : sizes) {
        double x = std::log(size.n), y = std::log(size.ratio);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    double count = static_cast<double>(sizes.size());
    return 1 + (count * sxy - sx * sy) / (count * sxx - sx * sx);
}

double linkRatio(const std::vector<SizeTime> &sizes) {
    double logSum = 0;
    for (const SizeTime &size : sizes) logSum += std::log(size.ratio);
    return std::exp(logSum / static_cast<double>(sizes.size()));
}

std::vector<SizeTime> profileLinking(LinkTimer &timer) {
    std::vector<SizeTime> done;
    for (int n : kSizes) {
        std::vector<TreeTimes> least(kShapes);
        double spentUs = 0;
        // Each side's least time, over the spans of three rounds of trees
        // built anew, is the one that the machine's load and the other
        // processes' use of the caches moved least.
        for (int round = 0; round < kRounds; ++round) {
            for (int shape = 0; shape < kShapes; ++shape) {
                timer.useTree(n, shape);
                TreeTimes &tree = least[static_cast<size_t>(shape)];
                // The two alternate on the same tree, so that both find it
                // alike in the caches; one link of each tells how many fill
                // a span, and is the least only where no span follows it.
                double referenceUs = timer.linkUs(false, 1), solutionUs = timer.linkUs(true, 1);
                spentUs += referenceUs + solutionUs;
                int referenceLinks = linksPerSpan(referenceUs, kSpanUs);
                int solutionLinks = linksPerSpan(solutionUs, kSpanUs);
                for (int span = 0; span < kSpansPerRound && spentUs < kSizeBudgetUs; ++span) {
                    double spanReferenceUs = timer.linkUs(false, referenceLinks);
                    double spanSolutionUs = timer.linkUs(true, solutionLinks);
                    spentUs += spanReferenceUs * referenceLinks + spanSolutionUs * solutionLinks;
                    referenceUs = span == 0 ? spanReferenceUs : std::min(referenceUs, spanReferenceUs);
                    solutionUs = span == 0 ? spanSolutionUs : std::min(solutionUs, spanSolutionUs);
                }
                bool first = round == 0;
                tree.referenceUs = first ? referenceUs : std::min(tree.referenceUs, referenceUs);
                tree.solutionUs = first ? solutionUs : std::min(tree.solutionUs, solutionUs);
                timer.releaseTree();
            }
        }
        SizeTime size = sizeOf(n, least);
        std::printf("  %5d nodos: solucion %.1f us, %.2f veces la referencia\n", n, size.solutionUs, size.ratio);
        std::fflush(stdout);
        done.push_back(size);
        if (spentUs >= kSizeBudgetUs) break;
    }
    return done;
}

void OwnTimer::useTree(int n, int shape) {
    Node *built = tree::buildShape(shape, n);
    Block block = inLabelOrder(built, n);
    tree::freeTree(built);
    block_ = std::move(block.nodes);
    root_ = block.root;
}

void OwnTimer::releaseTree() {
    block_ = {};
    root_ = nullptr;
}

double OwnTimer::linkUs(bool solution, int links) {
    double start = cpuUs();
    linkTimes(solution ? solution_ : reference_, root_, links);
    return (cpuUs() - start) / links;
}

void followProfile(void (*solution)(Node *, Node **), void (*reference)(Node *, Node **)) {
    Block block{{}, nullptr};
    int32_t done = 0;
    for (int32_t step = harness::ask(harness::ReportKind::kProfileStep, done++); step > 0;
         step = harness::ask(harness::ReportKind::kProfileStep, done++, block.root)) {
        auto kind = static_cast<StepKind>(step % 4);
        int32_t amount = step / 4;
        if (kind == StepKind::kTree && amount == 0) {
            block = Block{{}, nullptr};
        } else if (kind == StepKind::kTree) {
            Node *built = tree::buildShape(amount % kShapes, amount / kShapes);
            block = inLabelOrder(built, amount / kShapes);
            tree::freeTree(built);
        } else {
            linkTimes(kind == StepKind::kSolution ? solution : reference, block.root, amount);
        }
    }
}

}  // namespace extra
