// Runs programs as children watched from outside: a process group and a
// fresh working directory each, standard input from /dev/null, both streams
// captured, and limits that kill the whole group when they fire. The one
// place where a child is started; queue.h runs them.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "run/cgroup.h"
#include "run/sandbox.h"

namespace run {

/*
 * The limits of one child. cpuSeconds, addressBytes (0: none, for a
 * sanitized run, whose shadow memory does not fit under one; its allocator
 * bounds it instead) and stackBytes are enforced by the kernel; wallMs by
 * the parent, and only on a child that does not run: past wallMs of
 * elapsed time, once neither the child nor anything below it is running or
 * waiting for a core (sleeping, blocked, stopped) at kIdleChecks looks a
 * second apart, so that waiting for a core on a busy machine never fires
 * it. A stream longer than outputBytes ends the run. A sandboxed child in a
 * cgroup of its own (cgroup.h) is also bounded as a whole: to groupBytes of
 * memory (0: addressBytes), kSandboxProcesses processes and cpuSeconds of
 * the CPU of every process it held, reaped or not.
 */
struct Limits {
    int64_t wallMs;                         // elapsed time of a child that does not run
    int64_t cpuSeconds;                     // CPU time (RLIMIT_CPU)
    int64_t addressBytes;                   // address space (RLIMIT_AS), or 0 for none
    int64_t outputBytes;                    // kept of each stream, and the most a file may grow
    int64_t stackBytes = int64_t{8} << 20;  // the main thread's stack (RLIMIT_STACK)
    int64_t groupBytes = 0;                 // memory of a sandbox's whole cgroup, or 0 for addressBytes
};

/*
 * One child in progress or finished. Once it is reaped (done), its group has
 * been killed, its cgroup emptied and removed (used says what it used), its
 * streams read to their end, the file it was asked to keep read into kept,
 * the folder it was asked to collect moved out to collected (whose owner
 * removes it), and its working directory removed.
 */
struct Child {
    pid_t pid = -1;  // leader of its own process group
    int outFd = -1, errFd = -1;
    int pidFd = -1;        // readable once it has exited (pidfd_open), or -1 where there is none
    int64_t checkMs = 0;   // when to look again at the limits that the parent fires
    std::string out, err;  // what it wrote so far
    // A checked run's second pair: what the checked program itself wrote
    // on its two streams, while out and err hold the checker's.
    int ownOutFd = -1, ownErrFd = -1;
    std::string ownOut, ownErr;
    bool checked = false;  // run under the checker (isChecked)
    int64_t startMs = 0, wallMs = 0;
    Limits limits{};
    std::string workDir;
    std::string keep;       // a file of workDir to read back, or ""
    std::string kept;       // its content once done
    std::string collect;    // a folder of workDir to move out when it ends, or ""
    std::string collected;  // where it was moved (beside workDir), or ""
    bool isolated = false;  // run in the sandbox
    bool guarded = false;   // run under the guard (guard.h)
    Cgroup cgroup;          // the sandbox's own group, removed once done
    CgroupUsage used;       // what that group used, once done
    bool done = false;
    int status = -1;  // exit status, or -1 after a signal
    int signal = 0;
    std::string limit;        // the limit that fired, or ""
    struct rusage usage {};   // of the child itself, once done
    int64_t idleCheckMs = 0;  // when to look again whether it runs
    int idleChecks = 0;       // looks in a row past wallMs that found it not running
};

/*
 * One program to run to its end under limits, in a new directory of its own
 * that is its working directory. inputs are copied into that directory
 * before it starts, each under its own name (a folder whole), so that argv
 * names them relative to it whether the child is sandboxed or not.
 * environment's NAME=value entries are added to the child's environment,
 * in the sandbox too, in place of the parent's variables of those names.
 * A job that runs submitted code names its guard, sandboxed or not; one
 * under the checker (isChecked) gets two more pipes, as descriptors 3 and 4, for
 * the checked program's own streams (Child::ownOut and ownErr).
 */
struct Job {
    std::vector<std::string> argv;
    Limits limits;
    std::string keep = {};                 // a file of the directory to read back, or ""
    std::vector<std::string> inputs = {};  // host files and folders to copy in
    std::string collect = {};              // a folder of the directory to move out when it ends, or ""
    Isolation isolation = Isolation::kNone;
    std::vector<std::string> environment = {};  // NAME=value entries added for the child
    Guard guard = Guard::kNone;                 // the calls it may make
    bool cgroup = true;                         // a sandbox gets a cgroup where cgroupSite() has one
    int core = -1;                              // the one core it and its processes run on, or -1 for any
    bool groupedWithNext = false;               // runs as a group with the next job given with it (queue.h)
};

// A child past its wall limit is ended after this many looks in a row found
// nothing of it running.
constexpr int kIdleChecks = 2;

// How often the limits that the parent fires (wall time, a cgroup's memory
// and CPU) are looked at: each look reads files of /proc or the cgroup.
constexpr int64_t kCheckMs = 50;

// Returns the time of the monotonic clock in milliseconds.
int64_t nowMs();

// Returns the user CPU time of a finished child in milliseconds, as wait4
// saw it: its own and that of whatever it reaped.
int64_t cpuMs(const Child &child);

// Starts job in a new directory below tempRoot, a guarded one under the
// guard that installGuard put in tempRoot. The child finds programs through
// PATH. Throws Fault when it cannot.
Child startChild(const Job &job, const std::string &tempRoot);

// Reads what the running children wrote, for up to timeoutMs or until one
// of them exits, enforces their limits and reaps those that ended (their
// done becomes true).
void pumpChildren(const std::vector<Child *> &children, int timeoutMs);

// Returns the user CPU time that a running child and every process below it
// have used so far, in milliseconds (to a clock tick), read from /proc; of
// a checked child, only that of its checked program.
int64_t runningCpuMs(const Child &child);

// Moves each child of moves and every process below it, as /proc shows
// them now, to its core alone.
void moveChildren(const std::vector<std::pair<const Child *, int>> &moves);

// Kills the child's whole group, reaps it and cleans up after it.
void killChild(Child &child);

// Thrown where SIGINT or SIGTERM arrived while children ran; every child
// started through runQueue has been killed by then.
struct Interrupted : std::runtime_error {
    int signal;
    explicit Interrupted(int sig) : std::runtime_error("interrumpido"), signal(sig) {}
};

// Makes SIGINT and SIGTERM interrupt the children's loop instead of ending
// the process, so that nothing is left running or on disk.
void installInterruptHandlers();

// Throws Interrupted when SIGINT or SIGTERM has arrived since the handlers
// were installed.
void checkInterrupted();

// Returns how the sandboxes of this process are bounded: by a cgroup each
// (cgroupSite()'s mode) or per process.
CgroupMode sandboxLimitsMode();

// The limits of a short tool run (a compile, nm): two minutes, 4 GiB a
// process, and less for a compile's whole sandbox in a cgroup.
extern const Limits kToolLimits;

}  // namespace run
