// Splits the judge's timed loop into building, linking and releasing, and
// measures what reading the CPU time after every size costs the loop.
// Phase times come from a steady clock around each phase of each tree.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "harness/benchmark.h"
#include "harness/timer.h"
#include "tree/asignar_prev.h"
#include "tree/tree.h"

// The catalogue's correct alternatives, renamed at compile time so that
// they link beside the project's own asignarPrev.
extern "C" {
void asignarPrev_iterative_stack(Node *t, Node **pv);
void asignarPrev_morris(Node *t, Node **pv);
void asignarPrev_returns_last(Node *t, Node **pv);
}

namespace {

using Clock = std::chrono::steady_clock;
using LinkFn = void (*)(Node *, Node **);
using BuildFn = Node *(*)(int32_t, int32_t);

constexpr int32_t kMaxSize = 10000;
const BuildFn kBuilders[] = {tree::buildBalanced, tree::buildLeftChain, tree::buildRightChain};

// Time spent in each phase, in nanoseconds.
struct PhaseTimes {
    double buildNs = 0;
    double linkNs = 0;
    double freeNs = 0;
};

// Builds, links and releases one tree, adding each phase's time to times.
void timeOneTree(BuildFn build, LinkFn link, int32_t n, PhaseTimes &times) {
    auto t0 = Clock::now();
    Node *t = build(1, n);
    auto t1 = Clock::now();
    Node *pv = nullptr;
    link(t, &pv);
    auto t2 = Clock::now();
    tree::freeTree(t);
    auto t3 = Clock::now();
    times.buildNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    times.linkNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    times.freeNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
}

void reportPhases(benchmark::State &state, const PhaseTimes &times, double trees) {
    double total = times.buildNs + times.linkNs + times.freeNs;
    state.counters["build_ns"] = times.buildNs / trees;
    state.counters["link_ns"] = times.linkNs / trees;
    state.counters["free_ns"] = times.freeNs / trees;
    state.counters["link_pct"] = 100.0 * times.linkNs / total;
}

// One shape (range(0): 0 balanced, 1 left chain, 2 right chain) of one size.
void BM_Phases(benchmark::State &state, LinkFn link) {
    BuildFn build = kBuilders[state.range(0)];
    int32_t n = static_cast<int32_t>(state.range(1));
    PhaseTimes times;
    for (auto _ : state) timeOneTree(build, link, n, times);
    reportPhases(state, times, static_cast<double>(state.iterations()));
}

// The judge's whole workload: the three shapes of every size to 10000.
void BM_Workload(benchmark::State &state, LinkFn link) {
    PhaseTimes times;
    for (auto _ : state) {
        for (int32_t n = 1; n <= kMaxSize; ++n) {
            for (BuildFn build : kBuilders) timeOneTree(build, link, n, times);
        }
    }
    reportPhases(state, times, 3.0 * kMaxSize * static_cast<double>(state.iterations()));
}

// User CPU time of the judge's loop over sizes lo to hi - 1, the judge's
// measure, taking `readings` readings of the CPU time after every size.
int64_t judgeBlockUs(int32_t lo, int32_t hi, int64_t readings) {
    int64_t start = harness::getTime();
    for (int32_t n = lo; n < hi; ++n) {
        harness::runBenchmarkSize(n);
        for (int64_t i = 0; i < readings; ++i)
            benchmark::DoNotOptimize(harness::toElapsedMs(start, harness::getTime()));
    }
    return harness::getTime() - start;
}

// Runs the judge's loop twice, without readings and with range(0) readings
// after every size, pairing the two in blocks of ten sizes in alternating
// order so that the machine's drift cancels out. With 1 it measures the
// judge's polling; 0 runs the same loop in both arms and shows the noise;
// 10 lifts the cost of a reading above that noise, and pct_per_reading
// divides it back down to one reading per size.
void BM_PollingPaired(benchmark::State &state) {
    constexpr int32_t kBlock = 10;
    int64_t withoutUs = 0;
    int64_t withUs = 0;
    bool readingsFirst = false;
    for (auto _ : state) {
        for (int32_t lo = 1; lo <= kMaxSize; lo += kBlock) {
            int32_t hi = lo + kBlock;
            if (readingsFirst) {
                withUs += judgeBlockUs(lo, hi, state.range(0));
                withoutUs += judgeBlockUs(lo, hi, 0);
            } else {
                withoutUs += judgeBlockUs(lo, hi, 0);
                withUs += judgeBlockUs(lo, hi, state.range(0));
            }
            readingsFirst = !readingsFirst;
        }
    }
    double runs = static_cast<double>(state.iterations());
    state.counters["without_ms"] = static_cast<double>(withoutUs) / 1000.0 / runs;
    state.counters["with_ms"] = static_cast<double>(withUs) / 1000.0 / runs;
    double overheadPct = 100.0 * static_cast<double>(withUs - withoutUs) / static_cast<double>(withoutUs);
    state.counters["overhead_pct"] = overheadPct;
    if (state.range(0) > 0) state.counters["pct_per_reading"] = overheadPct / static_cast<double>(state.range(0));
}

// One reading as the loop takes it. Linux splits CPU time between user and
// system by sampling, so inside the benchmark nearly all of a reading's time
// counts as user time; user_ns shows the split in a loop of readings alone.
void BM_OneReading(benchmark::State &state) {
    int64_t start = harness::getTime();
    for (auto _ : state) benchmark::DoNotOptimize(harness::toElapsedMs(start, harness::getTime()));
    state.counters["user_ns"] =
        1000.0 * static_cast<double>(harness::getTime() - start) / static_cast<double>(state.iterations());
}

void phaseArgs(benchmark::internal::Benchmark *b) {
    for (int64_t shape : {0, 1, 2}) {
        for (int64_t n : {100, 1000, 10000}) b->Args({shape, n});
    }
    b->ArgNames({"shape", "n"});
}

#define SOLUTION_BENCHMARKS(name, fn)                         \
    BENCHMARK_CAPTURE(BM_Phases, name, fn)->Apply(phaseArgs); \
    BENCHMARK_CAPTURE(BM_Workload, name, fn)->Iterations(1)->Unit(benchmark::kMillisecond)

SOLUTION_BENCHMARKS(own, asignarPrev);
SOLUTION_BENCHMARKS(iterative_stack, asignarPrev_iterative_stack);
SOLUTION_BENCHMARKS(morris, asignarPrev_morris);
SOLUTION_BENCHMARKS(returns_last, asignarPrev_returns_last);
BENCHMARK(BM_PollingPaired)
    ->ArgName("readings")
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneReading);

}  // namespace

BENCHMARK_MAIN();
