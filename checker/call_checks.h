// The judge's checks of one call, run on what the call left in the
// process's memory, read from outside (checker/mirror.h): a failed check
// writes the judge's own line and ends the checker with status 1.
#pragma once

#include <cstdint>

#include "checker/mirror.h"
#include "harness/call_report.h"

namespace checker {

// Checks the call of fixed case report.index as the judge checks it
// (harness/fixed_trees.h), in a new look of memory, the process's.
void checkFixedCall(RemoteMemory &memory, const harness::CallReport &report);

// Checks the call that linked the tree of labels 1 to call / 3 + 1 of shape
// call % 3 behind a sentinel, as the size sweep checks its own (the
// sweep's and the benchmark's calls are so numbered), in a new look of
// memory, with scratch kept from one check to the next.
void checkShapeCall(RemoteMemory &memory, ListScratch &scratch, int32_t call, const harness::CallReport &report);

}  // namespace checker
