#include "benchmark.h"

#include <cstdio>

#include "timer.h"
#include "tree.h"

namespace harness {
namespace {

constexpr int32_t kBenchmarkMaxSize = 10000;

int64_t startTime;  // the start reading of the timed span, in microseconds

}  // namespace

int32_t runBenchmark() {
    std::puts("\n==================================");
    std::puts("Benchmark de asignarPrev");
    std::puts("==================================\n");

    startTime = getTime();
    for (int32_t n = 1; n <= kBenchmarkMaxSize; ++n) {
        tree::forEachShape(n, [](Node *t) {
            Node *pv = nullptr;
            asignarPrev(t, &pv);
            tree::freeTree(t);
        });
    }
    int32_t elapsedMs = toElapsedMs(startTime, getTime());

    if (elapsedMs != 0) std::printf("Tiempo = %d milisegundos\n", elapsedMs);
    return elapsedMs;
}

}  // namespace harness
