// The banner and the six hand-built cases, the judge's first phase.
#pragma once

namespace harness {

// Prints the banner, then links and checks the six fixed trees in order
// (fixed_trees.h); under a checker, reports each call instead.
void runFixedCases();

}  // namespace harness
