// The size sweep, the judge's second phase: every shape of 1 to kSweepMaxSize
// nodes (harness/judge_lines.h).
#pragma once

#include <cstdint>

namespace harness {

// Links the three shapes of every size from 1 to kSweepMaxSize behind a sentinel and
// checks each whole list (under a checker, reports each call instead);
// before linking each, calls announce (where given) with its size and its
// shape's place in the builders' order (0 to 2).
void runSizeSweep(void (*announce)(int32_t n, int shape) = nullptr);

}  // namespace harness
