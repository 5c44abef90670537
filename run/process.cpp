// Theory of operation. The parent (the grader, or make judge's tool) forks
// one child per program. Between fork and exec the child makes itself the
// leader of a new process group, joins the sandbox's cgroup when it has one
// (cgroup.h), moves into a fresh directory of its own,
// takes /dev/null as input and two pipes as output, and sets its kernel
// limits; everything it forks stays in that group. A child that runs or
// compiles submitted code execs bubblewrap (sandbox.h) instead, which puts
// the program in namespaces of its own around that directory; under root it
// first becomes an unprivileged user of its own (its pid above a base), so
// that the process limit holds and nothing it does touches another's
// files. A child that runs submitted code starts it under the guard
// (guard.h), inside the sandbox or not. The parent never blocks on one child: it polls every pipe
// and every child's pidfd, reads what is there (so no child stalls on a full
// pipe), fires the wall-time and output limits itself, and reaps with wait4
// as soon as a pidfd says its child exited, for the child's rusage, which
// covers every process that the sandbox's first process reaped. The
// wall-time limit only ends a child that does not run (nothing of it
// running or runnable, looked at again and again): one that runs is bounded
// by its CPU limit, however long it waits for a core. When a child ends, or
// a limit fires, the whole group is killed, and a sandbox dies with its
// first process, so nothing the solution started outlives its run; a
// sandbox's cgroup is emptied and removed; the pipes are then drained
// without waiting for writers and the directory handed to the remover
// (files.h), so that the parent goes on to the next child at once. SIGINT and
// SIGTERM only set a flag that the polling loop turns into an exception,
// whose unwinding kills and reaps every child and removes every folder.
#include "run/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "run/fault.h"
#include "run/files.h"

extern char **environ;

namespace run {
namespace {

volatile sig_atomic_t interruptSignal = 0;

void onInterrupt(int sig) { interruptSignal = sig; }

void setLimit(int resource, rlim_t soft, rlim_t hard) {
    struct rlimit limit = {soft, hard};
    setrlimit(resource, &limit);
}

// Returns the set of the one core core, for sched_setaffinity.
cpu_set_t onlyCore(int core) {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(core, &cores);
    return cores;
}

// Sandboxed children of root run as this uid plus their pid: a user of
// their own, whom no other process shares.
constexpr uid_t kSandboxUidBase = 2000000000;

/*
 * What the child does between fork and exec, prepared by the parent: only
 * async-signal-safe calls happen in the child.
 */
struct Exec {
    char *const *argv;
    char *const *envp;
    const char *workDir;
    int outFd, errFd;
    int ownOutFd, ownErrFd;  // a checked run's second pair, or -1
    Limits limits;
    bool isolated;
    rlim_t processes;     // RLIMIT_NPROC of an isolated child
    const int *groupFds;  // the cgroup.procs files of its group, to join
    size_t groupCount;
    int core;  // the one core to run on, or -1
};

[[noreturn]] void execChild(const Exec &exec) {
    setpgid(0, 0);
    // Before anything of it runs, so that every process it starts inherits
    // it; a core it may not have leaves it where it is.
    if (exec.core >= 0) {
        cpu_set_t cores = onlyCore(exec.core);
        sched_setaffinity(0, sizeof cores, &cores);
    }
    // Before it becomes a user of its own, who could not move itself.
    if (!joinCgroup(exec.groupFds, exec.groupCount)) _exit(127);
    int input = open("/dev/null", O_RDONLY);
    if (input < 0) _exit(127);
    if (exec.isolated && getuid() == 0) {
        uid_t uid = kSandboxUidBase + static_cast<uid_t>(getpid());
        if (chown(exec.workDir, uid, uid) != 0 || setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) {
            _exit(127);
        }
    }
    if (chdir(exec.workDir) != 0) _exit(127);
    dup2(input, 0);
    dup2(exec.outFd, 1);
    dup2(exec.errFd, 2);
    int kept = 3;
    if (exec.ownOutFd >= 0) {
        // Moved above 4 first, so that neither lands on the other.
        int ownOut = fcntl(exec.ownOutFd, F_DUPFD, 10), ownErr = fcntl(exec.ownErrFd, F_DUPFD, 10);
        if (ownOut < 0 || ownErr < 0 || dup2(ownOut, 3) < 0 || dup2(ownErr, 4) < 0) _exit(127);
        kept = 5;
    }
    // Whatever else the parent holds open (a terminal's, a log's, a file the
    // user's session left open) is not the child's to read or write.
    close_range(static_cast<unsigned>(kept), ~0U, 0);
    const Limits &limits = exec.limits;
    setLimit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds + 1));
    if (limits.addressBytes > 0) {
        setLimit(RLIMIT_AS, static_cast<rlim_t>(limits.addressBytes), static_cast<rlim_t>(limits.addressBytes));
    }
    setLimit(RLIMIT_STACK, static_cast<rlim_t>(limits.stackBytes), static_cast<rlim_t>(limits.stackBytes));
    setLimit(RLIMIT_CORE, 0, 0);
    setLimit(RLIMIT_FSIZE, static_cast<rlim_t>(limits.outputBytes), static_cast<rlim_t>(limits.outputBytes));
    if (exec.isolated) setLimit(RLIMIT_NPROC, exec.processes, exec.processes);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    execvpe(exec.argv[0], exec.argv, exec.envp);
    _exit(127);
}

// Calls visit with the folder in /proc of every process there is now.
void forEachProcess(const std::function<void(const std::string &)> &visit) {
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
        std::string name = entry.path().filename().string();
        if (name[0] >= '0' && name[0] <= '9') visit(entry.path().string());
    }
}

// Returns how many processes this user runs now: RLIMIT_NPROC counts them
// all, so a sandbox of an ordinary user gets its share on top.
rlim_t processesOfThisUser() {
    rlim_t count = 0;
    forEachProcess([&](const std::string &folder) {
        struct stat info;
        if (stat(folder.c_str(), &info) == 0 && info.st_uid == getuid()) ++count;
    });
    return count;
}

// Copies each input into dir under its own name, readable by a sandbox that
// runs under another user; throws Fault when one cannot be copied.
void copyInputs(const std::vector<std::string> &inputs, const std::string &dir) {
    namespace fs = std::filesystem;
    for (const std::string &input : inputs) {
        fs::path target = fs::path(dir) / fs::path(input).filename();
        try {
            fs::copy(input, target, fs::copy_options::recursive);
            std::vector<fs::path> copied = {target};
            if (fs::is_directory(target)) {
                for (const fs::directory_entry &entry : fs::recursive_directory_iterator(target)) {
                    copied.push_back(entry.path());
                }
            }
            for (const fs::path &path : copied) {
                fs::perms mode = fs::status(path).permissions();
                bool executable = fs::is_directory(path) || (mode & fs::perms::owner_exec) != fs::perms::none;
                fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644));
            }
        } catch (const fs::filesystem_error &e) {
            throw Fault("no se puede copiar " + input + " para una ejecución: " + e.code().message());
        }
    }
}

// Reads what fd holds now into text; closes it at its end. Returns false once
// text has grown past limit.
bool drain(int &fd, std::string &text, int64_t limit) {
    char buffer[65536];
    while (fd >= 0) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
            if (static_cast<int64_t>(text.size()) > limit) {
                text.resize(static_cast<size_t>(limit));
                return false;
            }
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        close(fd);
        fd = -1;
    }
    return true;
}

// Returns at most limit bytes of the file at path, or "" when it cannot be read.
std::string readCapped(const std::string &path, int64_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<size_t>(limit), '\0');
    in.read(text.data(), limit);
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

// Returns each stream of child that is read: its descriptor and its text.
std::vector<std::pair<int *, std::string *>> streamsOf(Child &child) {
    return {{&child.outFd, &child.out},
            {&child.errFd, &child.err},
            {&child.ownOutFd, &child.ownOut},
            {&child.ownErrFd, &child.ownErr}};
}

void finish(Child &child, int wstatus) {
    child.done = true;
    child.wallMs = nowMs() - child.startMs;
    if (WIFSIGNALED(wstatus)) {
        child.signal = WTERMSIG(wstatus);
    } else if ((child.isolated || child.guarded) && WEXITSTATUS(wstatus) > 128 && WEXITSTATUS(wstatus) < 128 + NSIG) {
        // The sandbox and the guard end as their program did, a signal as
        // 128 plus its number.
        child.signal = WEXITSTATUS(wstatus) - 128;
    } else {
        child.status = WEXITSTATUS(wstatus);
    }
    if (child.signal == SIGXCPU && child.limit.empty()) child.limit = "tiempo_cpu";
    // Whatever the solution forked dies with the group; what is left in the
    // pipes is read without waiting for writers that may still hold them.
    killpg(child.pid, SIGKILL);
    child.used = cgroupUsage(child.cgroup);
    // The kernel's OOM killer ended a process of the sandbox, which then
    // ended otherwise or not at all.
    if (child.used.oomKills > 0 && child.limit.empty()) child.limit = "memoria";
    removeCgroup(child.cgroup);
    for (auto [fd, text] : streamsOf(child)) {
        drain(*fd, *text, child.limits.outputBytes);
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    if (child.pidFd >= 0) close(child.pidFd);
    child.pidFd = -1;
    if (!child.keep.empty()) child.kept = readCapped(child.workDir + "/" + child.keep, child.limits.outputBytes);
    if (!child.collect.empty() &&
        std::rename((child.workDir + "/" + child.collect).c_str(), (child.workDir + ".collected").c_str()) == 0) {
        child.collected = child.workDir + ".collected";
    }
    removeInBackground(child.workDir);
}

// What /proc shows of one process: its state and the user CPU time of it
// and of the children it reaped, in clock ticks.
struct ProcessState {
    pid_t pid = 0;
    char code = 0;
    unsigned long long userTicks = 0;
    bool parent = false;  // it has processes below it (set by processTree)
};

// Returns what /proc shows of the process whose folder is folder, and sets
// ppid to its parent; none when it is gone or cannot be read.
std::optional<ProcessState> readProcess(const std::string &folder, int &ppid) {
    std::string stat = readCapped(folder + "/stat", 4096);
    size_t end = stat.rfind(')');
    ProcessState process;
    unsigned long long utime = 0, cutime = 0;
    if (end == std::string::npos || std::sscanf(stat.c_str(), "%d", &process.pid) != 1 ||
        std::sscanf(stat.c_str() + end + 1, " %c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %*u %llu", &process.code,
                    &ppid, &utime, &cutime) != 4) {
        return std::nullopt;
    }
    process.userTicks = utime + cutime;
    return process;
}

// Returns whether /proc lists each thread's children (task/TID/children),
// so that a child's processes are found without reading every process.
bool childrenListed() {
    static const bool listed = std::filesystem::exists("/proc/thread-self/children");
    return listed;
}

// Returns the processes that /proc lists as pid's children, over its threads.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::istringstream listed(readCapped(task.path().string() + "/children", 1 << 20));
        for (pid_t child; listed >> child;) children.push_back(child);
    }
    return children;
}

/*
 * One look at every process in /proc: each one's state, and the processes
 * whose parent each one is. Where /proc lists children, a child's processes
 * are found from it alone instead.
 */
struct ProcessTable {
    std::map<pid_t, std::vector<pid_t>> below;
    std::map<pid_t, ProcessState> state;
};

// Returns what /proc shows of every process now.
ProcessTable lookAtProcesses() {
    ProcessTable table;
    forEachProcess([&](const std::string &folder) {
        int ppid = 0;
        if (std::optional<ProcessState> process = readProcess(folder, ppid)) {
            table.below[ppid].push_back(process->pid);
            table.state[process->pid] = *process;
        }
    });
    return table;
}

// Returns root and every process below it, as /proc shows them now: from
// the children that each lists where it lists them (a few files), else
// from one look at every process.
std::vector<ProcessState> processTree(pid_t root) {
    std::vector<ProcessState> tree;
    std::vector<pid_t> pending = {root};
    std::optional<ProcessTable> table;
    if (!childrenListed()) table = lookAtProcesses();
    std::set<pid_t> seen;
    while (!pending.empty()) {
        pid_t pid = pending.back();
        pending.pop_back();
        // A pid used again while the tree is read must not loop it.
        if (!seen.insert(pid).second) continue;
        if (table) {
            auto below = table->below.find(pid);
            bool parent = below != table->below.end() && !below->second.empty();
            if (auto found = table->state.find(pid); found != table->state.end()) {
                tree.push_back(found->second);
                tree.back().parent = parent;
            }
            if (parent) pending.insert(pending.end(), below->second.begin(), below->second.end());
            continue;
        }
        int ppid = 0;
        std::optional<ProcessState> process = readProcess("/proc/" + std::to_string(pid), ppid);
        if (!process) continue;
        std::vector<pid_t> children = childrenOf(pid);
        process->parent = !children.empty();
        tree.push_back(*process);
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return tree;
}

// Returns whether root or any process below it is running or waiting for a
// core (state R in /proc), rather than sleeping, blocked or stopped.
bool treeRuns(pid_t root) {
    std::vector<ProcessState> tree = processTree(root);
    return std::any_of(tree.begin(), tree.end(), [](const ProcessState &process) { return process.code == 'R'; });
}

// Returns whether child has passed its wall limit without running: waiting
// for a core is no reason to end it, sleeping or blocking is. Past the
// limit, looks at /proc about once a second; kIdleChecks looks in a row that
// find nothing of it running end it.
bool idlePastWallLimit(Child &child, int64_t now) {
    if (now - child.startMs <= child.limits.wallMs || now < child.idleCheckMs) return false;
    child.idleCheckMs = now + 1000;
    child.idleChecks = treeRuns(child.pid) ? 0 : child.idleChecks + 1;
    return child.idleChecks >= kIdleChecks;
}

void fire(Child &child, const char *limit) {
    if (child.limit.empty()) child.limit = limit;
    killpg(child.pid, SIGKILL);
}

// Fires the limits that a sandbox's cgroup shows passed: an OOM kill in it,
// or more CPU than cpuSeconds counted over every process it held, whether
// anyone reaped it or not.
void checkCgroup(Child &child) {
    if (child.cgroup.dirs.empty()) return;
    CgroupUsage used = cgroupUsage(child.cgroup);
    if (used.oomKills > 0) fire(child, "memoria");
    if (used.cpuUsec > child.limits.cpuSeconds * 1000000) fire(child, "tiempo_cpu");
}

}  // namespace

// A compile's whole sandbox gets 1.5 GiB in a cgroup: three times the most
// an honest compile and link was seen to hold. Measured as root with cgroup
// v1's memory.max_usage_in_bytes around asignarprev-build-judge, plain,
// --extra and --memoria, on every fixture solution (36 MiB at most) and on
// a C++ file that includes <bits/stdc++.h> and instantiates regex,
// std::function and maps (298 MiB, and 508 MiB with the sanitizers), at a
// load of 16 to 28 on 15 cores.
const Limits kToolLimits = {120000, 120, int64_t{4} << 30, int64_t{16} << 20, int64_t{8} << 20, int64_t{3} << 29};

CgroupMode sandboxLimitsMode() { return cgroupSite().mode; }

int64_t nowMs() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int64_t cpuMs(const Child &child) {
    // Not the cgroup's: a run of submitted code leaves no child unreaped
    // (the guard denies it), and the group's user time, sampled at the
    // clock's ticks on cgroup v1, runs ahead of the process's own on a loaded
    // machine. The group's CPU bounds the run instead (its CPU limit).
    return static_cast<int64_t>(child.usage.ru_utime.tv_sec) * 1000 + child.usage.ru_utime.tv_usec / 1000;
}

Child startChild(const Job &job, const std::string &tempRoot) {
    Child child;
    child.limits = job.limits;
    child.keep = job.keep;
    child.collect = job.collect;
    std::string pattern = tempRoot + "/run.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw Fault("no se puede crear una carpeta en " + tempRoot + ": " + std::strerror(errno));
    }
    child.workDir = pattern;
    copyInputs(job.inputs, child.workDir);
    bool isolated = job.isolation != Isolation::kNone;
    child.isolated = isolated;
    child.guarded = job.guard != Guard::kNone;
    child.checked = isChecked(job.guard);
    std::string guard = child.guarded ? guardIn(tempRoot, job.guard) : "";
    std::vector<std::string> argv = guardedCommand(job.argv, job.guard, guard);
    if (isolated) {
        const char *lang = std::getenv("LANG");
        argv = sandboxCommand(job.argv, child.workDir, job.isolation == Isolation::kWritable,
                              lang != nullptr ? std::string("LANG=") + lang : "", job.environment, job.guard, guard);
    }
    int outPipe[2], errPipe[2], ownOutPipe[2] = {-1, -1}, ownErrPipe[2] = {-1, -1};
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0 ||
        (child.checked && (pipe2(ownOutPipe, O_CLOEXEC) != 0 || pipe2(ownErrPipe, O_CLOEXEC) != 0))) {
        throw Fault("pipe: " + std::string(std::strerror(errno)));
    }
    std::vector<char *> args;
    for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    // Temporary files of the child (a compiler's, say) go to its own folder,
    // which goes away with it even when it is killed.
    std::string tmpdir = "TMPDIR=" + child.workDir;
    std::vector<char *> envp;
    // The job's own variables stand in for the parent's of the same names.
    auto setByJob = [&](const char *var) {
        return std::any_of(job.environment.begin(), job.environment.end(), [&](const std::string &own) {
            size_t name = own.find('=') + 1;
            return std::strncmp(var, own.c_str(), name) == 0;
        });
    };
    for (char **var = environ; *var != nullptr; ++var) {
        if (std::strncmp(*var, "TMPDIR=", 7) != 0 && !setByJob(*var)) envp.push_back(*var);
    }
    for (const std::string &var : job.environment) envp.push_back(const_cast<char *>(var.c_str()));
    envp.push_back(tmpdir.data());
    envp.push_back(nullptr);
    rlim_t processes = isolated ? kSandboxProcesses + (getuid() == 0 ? 0 : processesOfThisUser()) : 0;
    std::vector<int> groupFds;
    if (isolated && job.cgroup && cgroupSite().mode != CgroupMode::kNone) {
        const Limits &limits = job.limits;
        child.cgroup = makeCgroup(cgroupSite(), limits.groupBytes > 0 ? limits.groupBytes : limits.addressBytes,
                                  kSandboxProcesses);
        try {
            groupFds = cgroupJoinFds(child.cgroup);
        } catch (...) {
            removeCgroup(child.cgroup);
            throw;
        }
    }
    Exec exec = {args.data(), envp.data(),   child.workDir.c_str(), outPipe[1],
                 errPipe[1],  ownOutPipe[1], ownErrPipe[1],         job.limits,
                 isolated,    processes,     groupFds.data(),       groupFds.size(),
                 job.core};
    child.startMs = nowMs();
    child.pid = fork();
    if (child.pid == 0) execChild(exec);
    for (int fd : groupFds) close(fd);
    if (child.pid < 0) {
        removeCgroup(child.cgroup);
        throw Fault("fork: " + std::string(std::strerror(errno)));
    }
    setpgid(child.pid, child.pid);
    // Through syscall: some C libraries lack the call. Where the kernel has
    // none, the child is reaped at the next look.
    child.pidFd = static_cast<int>(syscall(SYS_pidfd_open, child.pid, 0));
    for (int *ends : {outPipe, errPipe, ownOutPipe, ownErrPipe}) {
        if (ends[1] >= 0) close(ends[1]);
        if (ends[0] >= 0) fcntl(ends[0], F_SETFL, O_NONBLOCK);
    }
    child.outFd = outPipe[0];
    child.errFd = errPipe[0];
    child.ownOutFd = ownOutPipe[0];
    child.ownErrFd = ownErrPipe[0];
    return child;
}

void pumpChildren(const std::vector<Child *> &children, int timeoutMs) {
    std::vector<struct pollfd> fds;
    for (Child *child : children) {
        if (child->done) continue;
        for (auto [fd, text] : streamsOf(*child)) {
            if (*fd >= 0) fds.push_back({*fd, POLLIN, 0});
        }
        if (child->pidFd >= 0) fds.push_back({child->pidFd, POLLIN, 0});
    }
    poll(fds.data(), fds.size(), timeoutMs);
    int64_t now = nowMs();
    for (Child *child : children) {
        if (child->done) continue;
        for (auto [fd, text] : streamsOf(*child)) {
            if (!drain(*fd, *text, child->limits.outputBytes)) fire(*child, "salida");
        }
        if (now >= child->checkMs) {
            child->checkMs = now + kCheckMs;
            if (idlePastWallLimit(*child, now)) fire(*child, "tiempo_real");
            checkCgroup(*child);
        }
        int wstatus = 0;
        if (wait4(child->pid, &wstatus, WNOHANG, &child->usage) == child->pid) finish(*child, wstatus);
    }
}

int64_t runningCpuMs(const Child &child) {
    unsigned long long ticks = 0;
    for (const ProcessState &process : processTree(child.pid)) {
        // A checked run's program is the one process below the checker (its
        // guard lets it start none): the checker's own work is not the run's.
        if (child.checked && process.parent) continue;
        ticks += process.userTicks;
    }
    return static_cast<int64_t>(ticks * 1000 / static_cast<unsigned long long>(sysconf(_SC_CLK_TCK)));
}

void moveChildren(const std::vector<std::pair<const Child *, int>> &moves) {
    for (const auto &[child, core] : moves) {
        cpu_set_t cores = onlyCore(core);
        // A process that it starts after the look stays on the old core
        // until the next move: a run of submitted code starts none.
        for (const ProcessState &process : processTree(child->pid)) {
            sched_setaffinity(process.pid, sizeof cores, &cores);
        }
    }
}

void killChild(Child &child) {
    if (child.done || child.pid <= 0) return;
    killpg(child.pid, SIGKILL);
    int wstatus = 0;
    while (wait4(child.pid, &wstatus, 0, &child.usage) < 0 && errno == EINTR) {
    }
    finish(child, wstatus);
}

void installInterruptHandlers() {
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void checkInterrupted() {
    if (interruptSignal != 0) throw Interrupted(interruptSignal);
}

}  // namespace run
