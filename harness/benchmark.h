// The benchmark, the judge's third phase: user CPU time of a fixed workload.
#pragma once

#include <cstdint>

#include "harness/judge_lines.h"

namespace harness {

// Builds, links and releases the balanced tree and both chains of labels 1 to n.
void runBenchmarkSize(int32_t n);

// Runs runBenchmarkSize for every size from 1 to kBenchmarkMaxSize, reading the CPU time
// after each; stops early, saying so, once the time so far reaches
// decidedFailMs, a verdict that a longer run can only confirm. Prints the
// time unless it is 0 ms and returns it.
int32_t runBenchmark(int64_t decidedFailMs);

}  // namespace harness
