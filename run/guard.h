// The guard: the first process of every run of submitted code. It starts
// the program under a seccomp filter of the calls that such a program never
// needs, and watches the filter from outside the program's process, so that
// a denied call ends the run, named, whatever the program does.
#pragma once

#include <string>
#include <vector>

namespace run {

// Which calls a guarded program may make. kPlain: no new process at all (no
// fork, vfork or clone, so no CPU escapes the clocks), no other program once
// it has started (no exec), no tracing or writing another process's memory,
// no namespaces or mounts, no memory made executable (so no code is patched
// or brought in), no seccomp filter of its own, no cores of its choosing,
// and no io_uring, performance counters or keyrings. kSanitized: the same,
// but with threads that share the program's memory and ptrace, which the
// leak checker uses to stop the program while it looks at its memory.
enum class Guard { kNone, kPlain, kSanitized };

// The guard program's name in a build folder.
constexpr char kGuardProgram[] = "asignarprev-guard";

// The line the guard writes on standard error before it ends a run for a
// denied call, followed by the call's name.
constexpr char kDeniedCallPrefix[] = "Llamada al sistema denegada: ";

// The exit status of a run that the guard ended for a denied call: as if a
// SIGSYS had ended it.
constexpr int kDeniedCallStatus = 128 + 31;

// Returns the command that runs argv under guard through the guard program
// at program: argv itself for Guard::kNone.
std::vector<std::string> guardedCommand(const std::vector<std::string> &argv, Guard guard, const std::string &program);

// Runs argv as the guard's child under guard's filter, its standard output
// line buffered (coreutils' stdbuf, which it starts through), watches it to
// its end and returns the status to end with: the program's own, 128 plus
// the number of the signal that ended it, or kDeniedCallStatus after a
// denied call, whose name it has written on standard error. Returns 126
// with a line on standard error when the filter cannot be set, and 127 when
// stdbuf or the program is not found.
int runGuarded(Guard guard, char *const argv[]);

// Returns the folder of the running program: for this project's tools,
// their build folder, where the guard program is built beside them.
std::string programFolder();

// Copies the guard program of the build folder buildDir into tempRoot,
// where no later build changes it and where every guarded job started
// below tempRoot finds it (guardIn); throws Fault when it cannot.
void installGuard(const std::string &buildDir, const std::string &tempRoot);

// Returns the guard program that installGuard put in tempRoot; throws
// Fault when there is none.
std::string guardIn(const std::string &tempRoot);

}  // namespace run
