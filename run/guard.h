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
// kChecked: kPlain's filter, under the checker program instead of the
// guard's, which watches the program from outside its process; the
// program's own two streams are then the job's second pair (process.h).
// kCheckedExtended and kCheckedSanitized: the same for the extended checks
// (kPlain's filter) and for the memory-checked program (kSanitized's).
enum class Guard { kNone, kPlain, kSanitized, kChecked, kCheckedExtended, kCheckedSanitized };

// Returns whether guard runs the program under the checker.
constexpr bool isChecked(Guard guard) {
    return guard == Guard::kChecked || guard == Guard::kCheckedExtended || guard == Guard::kCheckedSanitized;
}

// The guard program's name in a build folder, and the checker's, which
// guards as the guard does.
constexpr char kGuardProgram[] = "asignarprev-guard";
constexpr char kCheckerProgram[] = "asignarprev-checker";

// The line the guard writes on standard error before it ends a run for a
// denied call, followed by the call's name.
constexpr char kDeniedCallPrefix[] = "Llamada al sistema denegada: ";

// The exit status of a run that the guard ended for a denied call: as if a
// SIGSYS had ended it.
constexpr int kDeniedCallStatus = 128 + 31;

// Returns the command that runs argv under guard through the guard program
// at program: argv itself for Guard::kNone.
std::vector<std::string> guardedCommand(const std::vector<std::string> &argv, Guard guard, const std::string &program);

/*
 * What watches a guarded program beside the guard, from outside its
 * process: one descriptor that the guard polls with the program's end and
 * the filter's notifications.
 */
class Watcher {
  public:
    virtual ~Watcher() = default;
    // In the program's process between fork and exec (async-signal-safe
    // calls only): arranges what the program holds.
    virtual void beforeExec() = 0;
    // In the guard once the program runs as pid: returns the descriptor to
    // poll, or -1.
    virtual int started(pid_t pid) = 0;
    // When that descriptor is readable or hung up; returns false once it
    // needs no more polling.
    virtual bool readable() = 0;
    // Once the program ended with status (as runGuarded returns it): returns
    // the status to end with.
    virtual int ended(int status) = 0;
};

// Runs argv as the guard's child under guard's filter, its standard output
// line buffered (coreutils' stdbuf, which it starts through), watches it to
// its end and returns the status to end with: the program's own, 128 plus
// the number of the signal that ended it, or kDeniedCallStatus after a
// denied call, whose name it has written on standard error. Returns 126
// with a line on standard error when the filter cannot be set, and 127 when
// stdbuf or the program is not found. A watcher, when given, watches beside
// it and has the last word on the status.
int runGuarded(Guard guard, char *const argv[], Watcher *watcher = nullptr);

// Returns the folder of the running program: for this project's tools,
// their build folder, where the guard program is built beside them.
std::string programFolder();

// Copies the guard program and the checker of the build folder buildDir
// into tempRoot, where no later build changes them and where every guarded
// job started below tempRoot finds them (guardIn); throws Fault when it
// cannot.
void installGuard(const std::string &buildDir, const std::string &tempRoot);

// Returns the program that installGuard put in tempRoot to run a program
// under guard: the checker for a checked one (isChecked), else the guard program;
// throws Fault when there is none.
std::string guardIn(const std::string &tempRoot, Guard guard = Guard::kPlain);

}  // namespace run
