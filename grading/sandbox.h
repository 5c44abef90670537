// Runs programs as isolated children: a process group and a fresh working
// directory each, standard input from /dev/null, both streams captured, and
// limits that kill the whole group when they fire.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace grading {

/*
 * The limits of one child. wallMs is enforced by the parent, cpuSeconds,
 * addressBytes and the stack by the kernel; a stream longer than
 * outputBytes ends the run.
 */
struct Limits {
    int64_t wallMs;        // elapsed time
    int64_t cpuSeconds;    // CPU time (RLIMIT_CPU)
    int64_t addressBytes;  // address space (RLIMIT_AS)
    int64_t outputBytes;   // kept of each stream, and the most a file may grow
};

/*
 * One child in progress or finished. Its working directory is removed and its
 * group killed once it is reaped.
 */
struct Child {
    pid_t pid = -1;            // leader of its own process group
    int outFd = -1, errFd = -1;
    std::string out, err;      // what it wrote so far
    int64_t startMs = 0, wallMs = 0;
    Limits limits{};
    std::string workDir;
    bool done = false;
    int status = -1;           // exit status, or -1 after a signal
    int signal = 0;
    std::string limit;         // the limit that fired, or ""
    struct rusage usage {};    // of the child itself, once done
};

// Returns the time of the monotonic clock in milliseconds.
int64_t nowMs();

// Starts argv in a new directory below tempRoot, under limits. The child
// finds programs through PATH. Throws std::runtime_error when it cannot.
Child startChild(const std::vector<std::string> &argv, const std::string &tempRoot,
                 const Limits &limits);

// Reads what the running children wrote, for up to timeoutMs, enforces their
// limits and reaps those that ended (their done becomes true).
void pumpChildren(std::vector<Child *> &children, int timeoutMs);

// Kills the child's whole group, reaps it and cleans up after it.
void killChild(Child &child);

}  // namespace grading
