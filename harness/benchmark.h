// The benchmark, the judge's third phase: user CPU time of a fixed workload.
#pragma once

#include <cstdint>

namespace harness {

// Builds, links and releases the three shapes of every size from 1 to 10000,
// prints the user CPU time it took unless that is 0 ms, and returns it in ms.
int32_t runBenchmark();

}  // namespace harness
