#include "extra/profile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "tree/tree.h"

namespace extra {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSizes[] = {1000, 1778, 3162, 5623, 10000};
constexpr int kRounds = 5;
constexpr int kRepetitions = 41;       // per tree and round
constexpr double kSizeBudgetUs = 1e6;  // past this a size is the last one
constexpr int kShapes = 3;             // the balanced tree and both chains

double linkUs(void (*link)(Node *, Node **), Node *t) {
    Node *pv = nullptr;
    Clock::time_point start = Clock::now();
    link(t, &pv);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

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
        SizeTime size{n, 0, 1};
        double spentUs = 0;
        // Each round links trees built anew, so that no one placement of the
        // nodes in memory decides the ratio.
        std::vector<double> ratios[kShapes];
        double least[kShapes] = {};
        for (int round = 0; round < kRounds; ++round) {
            int shape = 0;
            tree::forEachShape(n, [&](Node *t) {
                // The two alternate on the same tree, so that both find it alike
                // in the caches and each pair shares whatever load the machine has.
                for (int i = 0; i < kRepetitions && (i == 0 || spentUs < kSizeBudgetUs); ++i) {
                    double refUs = linkUs(reference, t);
                    double solutionUs = linkUs(solution, t);
                    ratios[shape].push_back(solutionUs / refUs);
                    bool first = round == 0 && i == 0;
                    least[shape] = first ? solutionUs : std::min(least[shape], solutionUs);
                    spentUs += refUs + solutionUs;
                }
                tree::freeTree(t);
                ++shape;
            });
        }
        for (int shape = 0; shape < kShapes; ++shape) {
            size.solutionUs += least[shape];
            size.ratio *= std::pow(median(ratios[shape]), 1.0 / kShapes);
        }
        std::printf("  %5d nodos: solucion %.1f us, %.2f veces la referencia\n", n, size.solutionUs, size.ratio);
        std::fflush(stdout);
        done.push_back(size);
        if (spentUs >= kSizeBudgetUs) break;
    }
    return done;
}

}  // namespace extra
