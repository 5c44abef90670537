#include "benchmark.h"

#include <cstdio>

#include "timer.h"
#include "tree.h"

namespace harness {
namespace {

constexpr int32_t kBenchmarkMaxSize = 10000;

int64_t startTime;  // the start reading of the timed span, in microseconds

}  // namespace

void runBenchmarkSize(int32_t n) {
    tree::forEachShape(n, [](Node *t) {
        Node *pv = nullptr;
        asignarPrev(t, &pv);
        tree::freeTree(t);
    });
}

int32_t runBenchmark(int64_t decidedFailMs) {
    std::puts("\n==================================");
    std::puts("Benchmark de asignarPrev");
    std::puts("==================================\n");

    // Every mode reads the time after every size, so that a reference run
    // and a judged run do the same work; the reading after the last size is
    // the end reading.
    startTime = getTime();
    int32_t elapsedMs = 0;
    for (int32_t n = 1; n <= kBenchmarkMaxSize; ++n) {
        runBenchmarkSize(n);
        elapsedMs = toElapsedMs(startTime, getTime());
        if (elapsedMs >= decidedFailMs && n < kBenchmarkMaxSize) {
            std::printf(
                "Benchmark detenido tras los arboles de %d nodos: el tiempo que sigue es el "
                "medido hasta ahi y ya supera el limite\n",
                n);
            break;
        }
    }

    if (elapsedMs != 0) std::printf("Tiempo = %d milisegundos\n", elapsedMs);
    return elapsedMs;
}

}  // namespace harness
