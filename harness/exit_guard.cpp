#include "harness/exit_guard.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "harness/judge_lines.h"

namespace harness {
namespace {

bool verdictReached = false;

// Runs at every normal process exit with its status (glibc's on_exit).
void guardExit(int status, void *) {
    if (status != 0 || verdictReached) return;
    std::fflush(stdout);
    std::fwrite(kEndedEarlyText, 1, sizeof kEndedEarlyText - 1, stderr);
    _exit(1);
}

}  // namespace

void installExitGuard() { on_exit(guardExit, nullptr); }

void markVerdictReached() { verdictReached = true; }

}  // namespace harness
