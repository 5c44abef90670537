// The size sweep, the judge's second phase: every shape of 1 to kSweepMaxSize
// nodes (harness/judge_lines.h).
#pragma once

#include <cstdint>

namespace harness {

// Links the balanced tree and both chains of the labels 1 to n, each behind a
// sentinel, checks each whole list and releases it.
void checkShapes(int32_t n);

// Links the three shapes of every size from 1 to kSweepMaxSize behind a sentinel and
// checks each whole list.
void runSizeSweep();

}  // namespace harness
