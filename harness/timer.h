// The CPU timer of the benchmark.
#pragma once

#include <cstdint>

namespace harness {

// Returns the user CPU time the process has used so far, in microseconds;
// when getrusage fails, reports it through perror("getTime") and exits 1.
int64_t getTime();

// Returns the span from startUs to endUs in whole milliseconds, halves going
// up, narrowed to its low 32 bits.
int32_t toElapsedMs(int64_t startUs, int64_t endUs);

}  // namespace harness
