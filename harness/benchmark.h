// The benchmark, the judge's third phase: user CPU time of a fixed workload,
// with the lists of calls drawn at random checked outside the timed span.
#pragma once

#include <cstdint>
#include <vector>

#include "harness/judge_lines.h"

namespace harness {

// The benchmark's calls of asignarPrev: three shapes of every size.
constexpr int32_t kBenchmarkCalls = 3 * kBenchmarkMaxSize;

// How many of those calls have their list checked, at distinct positions
// that every run draws anew from the kernel's randomness. A solution that
// does not link m of the calls passes every check with probability
// C(30000 - m, 2048) / C(30000, 2048): 8.4e-4 for m = 100, 5.5e-10 for 300
// (1 % of the calls), 6e-32 for 1000 and 6e-98 for 3000 (10 %).
constexpr int32_t kCheckedCalls = 2048;

// Returns, for each of the benchmark's calls in order, whether draws
// (kCheckedCalls values, uniform and independent) pick it: kCheckedCalls
// distinct calls, every such set equally likely (Floyd's sampling; a 64-bit
// draw modulo at most 30000 favours no call by more than 2^-49).
std::vector<unsigned char> checkedCalls(const std::vector<uint64_t> &draws);

// Builds, links behind a sentinel and releases the balanced tree and both
// chains of labels 1 to n, as the benchmark does, checking nothing; before
// linking each, calls announce (where given) with its shape's place in the
// builders' order (0 to 2); under a checker, reports each call after it
// (ReportKind::kLargestCall, of that place).
void runBenchmarkSize(int32_t n, void (*announce)(int shape) = nullptr);

// Links every size from 1 to kBenchmarkMaxSize as runBenchmarkSize does,
// checks the lists of kCheckedCalls calls drawn at random as the size sweep
// checks its own, and reads the CPU time after each size, less what the
// checks took; stops early, saying so, once the time so far reaches
// decidedFailMs, a verdict that a longer run can only confirm. Prints the
// time unless it is 0 ms and returns it. A failed check exits as the
// sweep's do. Under a checker (call_report.h) it reports every call and
// size instead, prints, checks and times nothing, and returns 0.
int32_t runBenchmark(int64_t decidedFailMs);

}  // namespace harness
