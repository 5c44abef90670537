// The extended checks: the trees that the judge's fixed workload lacks, each
// linked and checked clause by clause.
#pragma once

#include <cstdint>

namespace extra {

// Runs every check, naming each as it starts (and, with eachTree, each tree
// before it is linked, after harness::kMemoryTreePrefix); at the first
// clause that does not hold, writes one line on standard error and exits
// with status 1. The random trees come from seed.
void runChecks(uint64_t seed, bool eachTree = false);

}  // namespace extra
