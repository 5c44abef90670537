#include "checker/process_clock.h"

#include <time.h>

namespace checker {

int64_t readClock(pid_t pid, Clock clock) {
    auto id = static_cast<clockid_t>((~static_cast<unsigned>(pid) << 3) | static_cast<unsigned>(clock));
    struct timespec now;
    if (clock_gettime(id, &now) != 0) return -1;
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace checker
