// Runs programs as children watched from outside: a process group and a
// fresh working directory each, standard input from /dev/null, both streams
// captured, and limits that kill the whole group when they fire. The one
// place where the grader and make judge start a judge, a compile or a tool.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sandbox.h"

namespace outside {

/*
 * The limits of one child. cpuSeconds, addressBytes and the stack are
 * enforced by the kernel; wallMs by the parent, and only on a child that does
 * not run: past wallMs of elapsed time, once neither the child nor anything
 * below it is running or waiting for a core (sleeping, blocked, stopped) at
 * kIdleChecks looks a second apart, so that waiting for a core on a busy
 * machine never fires it. A stream longer than outputBytes ends the run.
 */
struct Limits {
    int64_t wallMs;        // elapsed time of a child that does not run
    int64_t cpuSeconds;    // CPU time (RLIMIT_CPU)
    int64_t addressBytes;  // address space (RLIMIT_AS)
    int64_t outputBytes;   // kept of each stream, and the most a file may grow
};

/*
 * One child in progress or finished. Once it is reaped (done), its group has
 * been killed, its streams read to their end, the file it was asked to keep
 * read into kept, the folder it was asked to collect moved out to collected
 * (whose owner removes it), and its working directory removed.
 */
struct Child {
    pid_t pid = -1;            // leader of its own process group
    int outFd = -1, errFd = -1;
    std::string out, err;      // what it wrote so far
    int64_t startMs = 0, wallMs = 0;
    Limits limits{};
    std::string workDir;
    std::string keep;          // a file of workDir to read back, or ""
    std::string kept;          // its content once done
    std::string collect;       // a folder of workDir to move out when it ends, or ""
    std::string collected;     // where it was moved (beside workDir), or ""
    bool isolated = false;     // run in the sandbox
    bool done = false;
    int status = -1;           // exit status, or -1 after a signal
    int signal = 0;
    std::string limit;         // the limit that fired, or ""
    struct rusage usage {};    // of the child itself, once done
    int64_t idleCheckMs = 0;   // when to look again whether it runs
    int idleChecks = 0;        // looks in a row past wallMs that found it not running
};

/*
 * One program to run to its end under limits, in a new directory of its own
 * that is its working directory. inputs are copied into that directory
 * before it starts, each under its own name (a folder whole), so that argv
 * names them relative to it whether the child is sandboxed or not.
 */
struct Job {
    std::vector<std::string> argv;
    Limits limits;
    std::string keep = {};                 // a file of the directory to read back, or ""
    std::vector<std::string> inputs = {};  // host files and folders to copy in
    std::string collect = {};              // a folder of the directory to move out when it ends, or ""
    Isolation isolation = Isolation::kNone;
};

// A child past its wall limit is ended after this many looks in a row found
// nothing of it running.
constexpr int kIdleChecks = 2;

// Returns the time of the monotonic clock in milliseconds.
int64_t nowMs();

// Returns the user CPU time of a finished child in milliseconds.
int64_t cpuMs(const Child &child);


// Starts job in a new directory below tempRoot. The child finds programs
// through PATH. Throws std::runtime_error when it cannot.
Child startChild(const Job &job, const std::string &tempRoot);

// Reads what the running children wrote, for up to timeoutMs, enforces their
// limits and reaps those that ended (their done becomes true).
void pumpChildren(const std::vector<Child *> &children, int timeoutMs);

// Returns the user CPU time that a running child and every process below it
// have used so far, in milliseconds (to a clock tick), read from /proc.
int64_t runningCpuMs(const Child &child);

// Kills the child's whole group, reaps it and cleans up after it.
void killChild(Child &child);

// Thrown where SIGINT or SIGTERM arrived while children ran; every child
// started through runJobs has been killed by then.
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


// The running children of a queue, each with its tag.
using Running = std::vector<std::pair<size_t, Child *>>;

// Runs queue, at most jobs at once, calling done with each job's index and
// child as it ends, and tick (when set) about every 50 ms with the running
// children. Whatever it throws (Interrupted, or what done throws), every
// child it started is killed first.
void runJobs(const std::vector<Job> &queue, int jobs, const std::string &tempRoot,
             const std::function<void(size_t, Child &)> &done,
             const std::function<void(const Running &)> &tick = nullptr);

// A job of a queue, with what its caller knows it by.
struct TaggedJob {
    size_t tag;
    Job job;
};

// Runs what take gives, at most slots children at once. take is called with
// the number of free slots and returns the jobs to start together now (at
// most that many; none to wait for a child to end); done hears each child
// with its tag as it ends, and may give take more to give; tick (when set)
// hears the running children about every 50 ms, and may kill some (done
// then hears them). Returns once no child runs and take gives nothing.
// Whatever it throws (Interrupted, or what take, done or tick throw), every
// child it started is killed first.
void runQueue(int slots, const std::string &tempRoot, const std::function<std::vector<TaggedJob>(int)> &take,
              const std::function<void(size_t, Child &)> &done,
              const std::function<void(const Running &)> &tick = nullptr);

// The limits of a short tool run (a compile, nm): two minutes, 4 GiB.
extern const Limits kToolLimits;

// Runs one program to its end under kToolLimits and returns what it wrote
// on standard output.
std::string runForOutput(const std::vector<std::string> &argv, const std::string &tempRoot);

// Reads the whole file at path into content; returns false when it cannot.
bool readFile(const std::string &path, std::string &content);

// Returns the whole content of the file at path, or "" when it cannot be read.
std::string readFile(const std::string &path);

// Writes content to path whole or not at all, through a temporary file in
// the same folder renamed over it, so that a concurrent reader sees the old
// file or the new one; returns false (errno set) on failure.
bool writeWhole(const std::string &path, const std::string &content);

/*
 * A private folder under the system's temporary one, removed with everything
 * in it when the object goes; path is "" when it could not be made. Others
 * may pass through it (never list it), so that a sandbox started under
 * another user can reach its own folder inside.
 */
struct TempFolder {
    std::string path;
    explicit TempFolder(const char *prefix);
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
};

}  // namespace outside
