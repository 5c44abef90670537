// The banner and the six hand-built cases, the judge's first phase.
#pragma once

namespace harness {

// Prints the banner, then links and checks the six fixed trees in order.
void runFixedCases();

}  // namespace harness
