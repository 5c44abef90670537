// The linking profile: asignarPrev alone against the project's own solution
// linked into the same process, by size, and how its time grows.
#pragma once

#include <vector>

#include "tree/asignar_prev.h"

namespace extra {

/*
 * One size of the profile: the solution's and the reference's linking of the
 * balanced tree and both chains, each tree linked again and again in spans
 * timed in the thread's CPU time, the two alternating on the same tree.
 * ratio > 0 and solutionUs >= 0.
 */
struct SizeTime {
    int n;              // nodes per tree
    double solutionUs;  // the solution's three trees, each its least time a link
    double ratio;       // solution over reference: each tree's least over least,
                        // geometric mean of the three
};

// The least CPU time a link of one tree took, over every span of each side.
struct TreeTimes {
    double solutionUs;
    double referenceUs;
};

// Returns the size of n nodes made of its trees' least times (not empty,
// every time above 0).
SizeTime sizeOf(int n, const std::vector<TreeTimes> &trees);

// Returns how many links of a tree whose one link took oneUs fill a span of
// spanUs: at least one, so that a slow link is a span of its own.
int linksPerSpan(double oneUs, double spanUs);

// Returns 1 plus the slope of log(ratio) against log(n) by least squares:
// how the solution's time grows, with the caches' effect, which the linear
// reference shares, taken out. 1 for linear growth, 2 for quadratic; 0 for
// fewer than two sizes.
double growthExponent(const std::vector<SizeTime> &sizes);

// Returns the geometric mean over sizes of their ratios.
double linkRatio(const std::vector<SizeTime> &sizes);

// Times solution and reference alternately on sizes from 1000 to 10000,
// printing a line per size, and returns the sizes done: a size is the last
// once it took longer than a second.
std::vector<SizeTime> profileLinking(void (*solution)(Node *, Node **), void (*reference)(Node *, Node **));

}  // namespace extra
