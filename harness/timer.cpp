/*
 * Reads user CPU time, leaving system time out, and turns two readings into rounded milliseconds.
 */
#include "harness/timer.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "harness/judge_lines.h"
#include "harness/narrow.h"

namespace harness {

int64_t getTime() {
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        std::perror(kTimerErrorLabel);
        std::exit(1);
    }
    return static_cast<int64_t>(usage.ru_utime.tv_sec) * 1000000 + usage.ru_utime.tv_usec;
}

// A span of 1499 us gives 1 ms, 1500 gives 2.
int32_t toElapsedMs(int64_t startUs, int64_t endUs) { return low32((endUs - startUs + 500) / 1000); }

}  // namespace harness
