// The linking profile: asignarPrev alone against the project's own solution
// linked into the same process, by size, and how its time grows.
#pragma once

#include <vector>

#include "asignar_prev.h"

namespace extra {

/*
 * The time of one size: the solution's and the reference's linking of the
 * balanced tree and both chains, each the median over the repetitions.
 */
struct SizeTime {
    int n;             // nodes per tree
    double solutionUs; // the solution's three trees
    double refUs;      // the reference's three trees
};

// Returns 1 plus the slope of log(solutionUs / refUs) against log(n) by least
// squares: how the solution's time grows, with the caches' effect, which the
// linear reference shares, taken out. 1 for linear growth, 2 for quadratic;
// 0 for fewer than two sizes.
double growthExponent(const std::vector<SizeTime> &sizes);

// Returns the geometric mean over sizes of solutionUs / refUs.
double linkRatio(const std::vector<SizeTime> &sizes);

// Times solution and reference alternately on sizes from 1000 to 10000,
// printing a line per size, and returns the sizes done: a size is the last
// once it took longer than a few seconds.
std::vector<SizeTime> profileLinking(void (*solution)(Node *, Node **),
                                     void (*reference)(Node *, Node **));

}  // namespace extra
