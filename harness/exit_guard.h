// Tells the judge's verdict apart from a process that a solution ended.
#pragma once

namespace harness {

// Arranges that a process exit with status 0 before markVerdictReached, such
// as exit(0) called by a solution, ends with status 1 and one line on
// standard error instead. _exit and code that runs before main are beyond it.
void installExitGuard();

// Records that the judge has written its final line, so that status 0 stands.
void markVerdictReached();

}  // namespace harness
