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

/*
 * What times the links of one tree at a time: the program itself, in its
 * own CPU time (OwnTimer), or the checker, from the kernel's clock of the
 * program's process while the program links on its word
 * (checker/extra_session.h, with followProfile on the program's side).
 */
class LinkTimer {
  public:
    virtual ~LinkTimer() = default;
    // Makes the tree of shape (in the builders' order) of the labels 1 to n,
    // its nodes in one block in label order, the one to time.
    virtual void useTree(int n, int shape) = 0;
    // Returns the CPU time of one link of that tree by the solution (or
    // the reference), over a span of links links.
    virtual double linkUs(bool solution, int links) = 0;
    // Releases that tree, once its spans are done.
    virtual void releaseTree() = 0;
};

// The program's own timer: solution and reference linked in, timed in the
// thread's CPU time.
class OwnTimer : public LinkTimer {
  public:
    OwnTimer(void (*solution)(Node *, Node **), void (*reference)(Node *, Node **))
        : solution_(solution), reference_(reference) {}
    void useTree(int n, int shape) override;
    double linkUs(bool solution, int links) override;
    void releaseTree() override;

  private:
    void (*solution_)(Node *, Node **);
    void (*reference_)(Node *, Node **);
    std::vector<Node> block_;
    Node *root_ = nullptr;
};

// Times solution and reference alternately through timer on sizes from
// 1000 to 10000, printing a line per size, and returns the sizes done: a
// size is the last once it took longer than a second.
std::vector<SizeTime> profileLinking(LinkTimer &timer);

/*
 * A step of the profile as a checker gives it to the program (a whole
 * number): 0 ends the profile; otherwise its low two bits say what, and the
 * rest how much: a tree to build (n times 3 plus its shape; 0 releases the
 * tree instead), or a span of
 * links of the solution or of the reference (how many links; 0 times only
 * the pause around a step).
 */
enum class StepKind : int32_t { kTree = 1, kSolution = 2, kReference = 3 };
constexpr int32_t profileStep(StepKind kind, int32_t amount) { return amount * 4 + static_cast<int32_t>(kind); }

// The program's side of a profile that a checker times: does each step it
// is given (harness::ask) until the profile ends.
void followProfile(void (*solution)(Node *, Node **), void (*reference)(Node *, Node **));

}  // namespace extra
