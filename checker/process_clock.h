// Another process's CPU clocks, as the kernel keeps them: read from
// outside, while the process waits, so that nothing it does moves them.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace checker {

// The kernel's clocks of a process's CPU time: user and system time as the
// clock's ticks found it (CPUCLOCK_PROF), user time so (CPUCLOCK_VIRT), and
// the exact time it ran (CPUCLOCK_SCHED), which, while a CPU limit or timer
// of the process runs, the kernel samples from the group's timer, up to
// date whenever the process leaves its core.
enum class Clock : unsigned { kTicked = 0, kTickedUser = 1, kExact = 2 };

// Returns the reading of clock of pid in ns, or -1 when it cannot be read.
int64_t readClock(pid_t pid, Clock clock);

}  // namespace checker
