#include "extra/profile.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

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

// Returns the CPU time of one link of t, over a span of links links.
double linkUs(void (*link)(Node *, Node **), Node *t, int links) {
    double start = cpuUs();
    for (int i = 0; i < links; ++i) {
        Node *pv = nullptr;
        link(t, &pv);
    }
    return (cpuUs() - start) / links;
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

std::vector<SizeTime> profileLinking(void (*solution)(Node *, Node **), void (*reference)(Node *, Node **)) {
    std::vector<SizeTime> done;
    for (int n : kSizes) {
        std::vector<TreeTimes> least(kShapes);
        double spentUs = 0;
        // Each side's least time, over the spans of three rounds of trees
        // built anew, is the one that the machine's load and the other
        // processes' use of the caches moved least.
        for (int round = 0; round < kRounds; ++round) {
            int shape = 0;
            tree::forEachShape(n, [&](Node *built) {
                Block block = inLabelOrder(built, n);
                tree::freeTree(built);
                Node *t = block.root;
                TreeTimes &tree = least[static_cast<size_t>(shape++)];
                // The two alternate on the same tree, so that both find it
                // alike in the caches; one link of each tells how many fill
                // a span.
                double referenceUs = linkUs(reference, t, 1), solutionUs = linkUs(solution, t, 1);
                spentUs += referenceUs + solutionUs;
                int referenceLinks = linksPerSpan(referenceUs, kSpanUs);
                int solutionLinks = linksPerSpan(solutionUs, kSpanUs);
                for (int span = 0; span < kSpansPerRound && spentUs < kSizeBudgetUs; ++span) {
                    double spanReferenceUs = linkUs(reference, t, referenceLinks);
                    double spanSolutionUs = linkUs(solution, t, solutionLinks);
                    spentUs += spanReferenceUs * referenceLinks + spanSolutionUs * solutionLinks;
                    referenceUs = std::min(referenceUs, spanReferenceUs);
                    solutionUs = std::min(solutionUs, spanSolutionUs);
                }
                bool first = round == 0;
                tree.referenceUs = first ? referenceUs : std::min(tree.referenceUs, referenceUs);
                tree.solutionUs = first ? solutionUs : std::min(tree.solutionUs, solutionUs);
            });
        }
        SizeTime size = sizeOf(n, least);
        std::printf("  %5d nodos: solucion %.1f us, %.2f veces la referencia\n", n, size.solutionUs, size.ratio);
        std::fflush(stdout);
        done.push_back(size);
        if (spentUs >= kSizeBudgetUs) break;
    }
    return done;
}

}  // namespace extra
