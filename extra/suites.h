// The extended checks: the trees that the judge's fixed workload lacks, each
// linked and checked clause by clause.
#pragma once

#include <cstdint>

namespace extra {

// Which trees the checks link: every one, or all but the suite of 200 random
// search trees (the empty tree, extreme labels, a node on entry, complete
// trees, zigzag paths and chains of up to 10000 nodes).
enum class Trees { kAll, kShaped };

// Runs every check on trees, naming each as it starts (and, with eachTree,
// each tree before it is linked, after harness::kMemoryTreePrefix); at the
// first clause that does not hold, writes one line on standard error and
// exits with status 1. The random trees come from seed.
void runChecks(uint64_t seed, bool eachTree = false, Trees trees = Trees::kAll);

}  // namespace extra
