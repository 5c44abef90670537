// The size sweep, the judge's second phase: every shape of 1 to kSweepMaxSize
// nodes (harness/judge_lines.h).
#pragma once

namespace harness {

// Links the three shapes of every size from 1 to kSweepMaxSize behind a sentinel and
// checks each whole list.
void runSizeSweep();

}  // namespace harness
