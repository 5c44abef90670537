// Theory of operation. The guard runs as the sandbox's first process (or as
// the parent's plain child when there is no sandbox). It forks once: the
// child loads the seccomp filter, hands the filter's notification
// descriptor to the guard over a socket pair, closes its own copy and execs
// the program through coreutils' stdbuf -oL (so that the program's standard
// output goes out a line at a time, and a run ended from outside keeps its
// last line), both found through PATH beforehand. The program thereby runs
// under the filter and holds no way to answer for it. Those two execs, the
// child's of stdbuf and stdbuf's of the program, are the guard's own: it
// lets them go on (kStartingExecs), and any exec after them comes from the
// program. A call that the filter denies blocks the program and
// wakes the guard, which kills the program, answers the call with EPERM,
// writes the call's name on standard error and ends as if SIGSYS had ended
// the run. Because the guard decides outside the program's process, a
// program cannot catch, mask or skip the ending; and because it is the
// pid namespace's first process, the program cannot signal it. Should the
// guard die anyway, the kernel fails every filtered call from then on.
// The guard reaps the program, so the program's CPU time reaches whoever
// reaps the guard.
#include "run/guard.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "run/fault.h"

namespace run {
namespace {

/*
 * One rule of the filter: the call is denied when arg (or -1 for any
 * arguments) satisfies (value & mask) == equals, or, with notEqual,
 * value != equals. plainOnly rules do not bind a sanitized program.
 */
struct Rule {
    const char *call;
    int arg;
    uint64_t mask, equals;
    bool notEqual;
    bool plainOnly;
};

constexpr uint64_t kWriteExec = PROT_WRITE | PROT_EXEC;
constexpr uint64_t kPersonalityQuery = 0xffffffff;
// An int argument: the kernel reads its lower half alone.
constexpr uint64_t kIntBits = 0xffffffff;

const Rule kRules[] = {
    // New processes, whose CPU time no clock of the run's counts.
    {"fork", -1, 0, 0, false, false},
    {"vfork", -1, 0, 0, false, false},
    {"clone", -1, 0, 0, false, true},
    {"clone", 0, CLONE_VM, 0, false, false},
    {"clone", 0, CLONE_NEWUSER, CLONE_NEWUSER, false, false},
    {"clone", 0, CLONE_NEWNS, CLONE_NEWNS, false, false},
    {"clone", 0, CLONE_NEWPID, CLONE_NEWPID, false, false},
    {"clone", 0, CLONE_NEWNET, CLONE_NEWNET, false, false},
    {"clone", 0, CLONE_NEWIPC, CLONE_NEWIPC, false, false},
    {"clone", 0, CLONE_NEWUTS, CLONE_NEWUTS, false, false},
    {"clone", 0, CLONE_NEWCGROUP, CLONE_NEWCGROUP, false, false},
    // Another process's memory, or this one's through a tracer.
    {"ptrace", -1, 0, 0, false, true},
    {"process_vm_readv", -1, 0, 0, false, false},
    {"process_vm_writev", -1, 0, 0, false, false},
    // Namespaces and mounts.
    {"unshare", -1, 0, 0, false, false},
    {"setns", -1, 0, 0, false, false},
    {"mount", -1, 0, 0, false, false},
    {"umount2", -1, 0, 0, false, false},
    {"pivot_root", -1, 0, 0, false, false},
    {"chroot", -1, 0, 0, false, false},
    {"open_tree", -1, 0, 0, false, false},
    {"move_mount", -1, 0, 0, false, false},
    {"fsopen", -1, 0, 0, false, false},
    {"fsconfig", -1, 0, 0, false, false},
    {"fsmount", -1, 0, 0, false, false},
    {"fspick", -1, 0, 0, false, false},
    {"mount_setattr", -1, 0, 0, false, false},
    // Memory that is writable and executable, or made executable after it
    // was mapped: the loader maps code with mmap, never with these.
    {"mmap", 2, kWriteExec, kWriteExec, false, false},
    {"mprotect", 2, PROT_EXEC, PROT_EXEC, false, false},
    {"pkey_mprotect", 2, PROT_EXEC, PROT_EXEC, false, false},
    {"shmat", 2, SHM_EXEC, SHM_EXEC, false, false},
    {"memfd_create", -1, 0, 0, false, false},
    // READ_IMPLIES_EXEC would make every readable mapping executable.
    {"personality", 0, 0, kPersonalityQuery, true, false},
    // Another program in the program's place once it has started (the guard
    // lets through the execs that start it): a shell that prints its lines.
    {"execve", -1, 0, 0, false, false},
    {"execveat", -1, 0, 0, false, false},
    // A filter of the program's own, whose answers come before the guard's:
    // a call that it fails quietly is never reported.
    {"seccomp", -1, 0, 0, false, false},
    {"prctl", 0, kIntBits, PR_SET_SECCOMP, false, false},
    // The grader sets each run's cores from outside, so that a round's two
    // runs share their cores and load.
    {"sched_setaffinity", -1, 0, 0, false, false},
    // What no judge needs: calls run by the kernel where no filter sees
    // them, performance counters, and keyrings, which outlive the run and
    // other runs of the same user read.
    {"io_uring_setup", -1, 0, 0, false, false},
    {"perf_event_open", -1, 0, 0, false, false},
    {"add_key", -1, 0, 0, false, false},
    {"keyctl", -1, 0, 0, false, false},
    // The same keyrings searched, or a key asked of the kernel's helper program.
    {"request_key", -1, 0, 0, false, false},
    // A process that is not dumpable keeps the checker from reading its
    // memory from outside.
    {"prctl", 0, kIntBits, PR_SET_DUMPABLE, false, true},
};

// The execs that start the program, the guard's own: the child's of stdbuf,
// and stdbuf's of the program.
constexpr int kStartingExecs = 2;

// Returns whether the call numbered nr starts another program.
bool isExec(int nr) { return nr == SCMP_SYS(execve) || nr == SCMP_SYS(execveat); }

// Returns the path that runs name: name itself when it holds a slash, else
// the first executable file of that name in PATH, or "" where there is none.
std::string findProgram(const std::string &name) {
    if (name.find('/') != std::string::npos) return name;
    const char *path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = std::min(dirs.find(':', start), dirs.size());
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// Returns the filter of guard, every denied call notifying the guard, or
// nullptr when libseccomp refuses it.
scmp_filter_ctx buildFilter(Guard guard) {
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) return nullptr;
    bool built = true;
    for (const Rule &rule : kRules) {
        if (rule.plainOnly && guard == Guard::kSanitized) continue;
        int call = seccomp_syscall_resolve_name(rule.call);
        if (call == __NR_SCMP_ERROR) continue;
        int added = 0;
        if (rule.arg < 0) {
            added = seccomp_rule_add(filter, SCMP_ACT_NOTIFY, call, 0);
        } else if (rule.notEqual) {
            added = seccomp_rule_add(filter, SCMP_ACT_NOTIFY, call, 1,
                                     SCMP_CMP(static_cast<unsigned>(rule.arg), SCMP_CMP_NE, rule.equals));
        } else {
            added =
                seccomp_rule_add(filter, SCMP_ACT_NOTIFY, call, 1,
                                 SCMP_CMP(static_cast<unsigned>(rule.arg), SCMP_CMP_MASKED_EQ, rule.mask, rule.equals));
        }
        built = built && added == 0;
    }
    // clone3 hides its flags behind a pointer: the C library then falls
    // back to clone, whose flags the rules above read.
    built = built && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    if (!built) {
        seccomp_release(filter);
        return nullptr;
    }
    return filter;
}

/*
 * A message of one byte with room for one descriptor, its header pointing
 * into itself: made in place, never copied.
 */
struct DescriptorMessage {
    char byte = 0;
    struct iovec data = {&byte, 1};
    alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    struct msghdr header = {};

    DescriptorMessage() {
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
    }
    DescriptorMessage(const DescriptorMessage &) = delete;
    DescriptorMessage &operator=(const DescriptorMessage &) = delete;
};

bool sendDescriptor(int socket, int fd) {
    DescriptorMessage message;
    struct cmsghdr *header = CMSG_FIRSTHDR(&message.header);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    return sendmsg(socket, &message.header, 0) == 1;
}

int receiveDescriptor(int socket) {
    DescriptorMessage message;
    if (recvmsg(socket, &message.header, MSG_CMSG_CLOEXEC) != 1) return -1;
    struct cmsghdr *header = CMSG_FIRSTHDR(&message.header);
    if (header == nullptr || header->cmsg_type != SCM_RIGHTS) return -1;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
    return fd;
}

// The program's side of the fork: under the filter, then one exec of
// command, stdbuf's.
[[noreturn]] void startProgram(Guard guard, int socket, char *const command[]) {
    scmp_filter_ctx filter = buildFilter(guard);
    if (filter == nullptr || seccomp_load(filter) != 0) _exit(126);
    int listener = seccomp_notify_fd(filter);
    if (listener < 0 || !sendDescriptor(socket, listener)) _exit(126);
    close(listener);
    close(socket);
    seccomp_release(filter);
    execv(command[0], command);
    _exit(127);
}

int statusOf(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus); }

int reap(pid_t pid) {
    int wstatus = 0;
    while (waitpid(pid, &wstatus, __WALL) < 0) {
        if (errno != EINTR) return 126;
    }
    return statusOf(wstatus);
}

// Ends the program for the call that req names, and says which.
int endForDeniedCall(pid_t pid, int listener, struct seccomp_notif *req, struct seccomp_notif_resp *resp) {
    kill(pid, SIGKILL);
    resp->id = req->id;
    resp->val = 0;
    resp->error = -EPERM;
    resp->flags = 0;
    seccomp_notify_respond(listener, resp);
    char *name = seccomp_syscall_resolve_num_arch(req->data.arch, req->data.nr);
    if (name != nullptr) {
        std::fprintf(stderr, "%s%s\n", kDeniedCallPrefix, name);
    } else {
        std::fprintf(stderr, "%s%d\n", kDeniedCallPrefix, req->data.nr);
    }
    std::free(name);
    reap(pid);
    return kDeniedCallStatus;
}

// Lets the call that req names go on, as if the filter had allowed it.
void letThrough(int listener, struct seccomp_notif *req, struct seccomp_notif_resp *resp) {
    resp->id = req->id;
    resp->val = 0;
    resp->error = 0;
    resp->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    seccomp_notify_respond(listener, resp);
}

// Watches the program, and the watcher's descriptor beside it, until it
// ends or makes a denied call, letting through the execs that start it.
int supervise(pid_t pid, int listener, Watcher *watcher) {
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    struct seccomp_notif *req = nullptr;
    struct seccomp_notif_resp *resp = nullptr;
    if (pidfd < 0 || seccomp_notify_alloc(&req, &resp) != 0) {
        kill(pid, SIGKILL);
        reap(pid);
        std::fputs("asignarprev-guard: no puede vigilar el programa\n", stderr);
        return 126;
    }
    struct seccomp_notif_sizes sizes = {};
    syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes);
    int startsLeft = kStartingExecs;
    int watched = watcher != nullptr ? watcher->started(pid) : -1;
    for (;;) {
        // A negative descriptor is skipped by poll.
        struct pollfd fds[3] = {{pidfd, POLLIN, 0}, {listener, POLLIN, 0}, {watched, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0 && errno != EINTR) break;
        if (listener >= 0 && (fds[1].revents & POLLIN) != 0) {
            std::memset(req, 0, sizes.seccomp_notif);
            if (seccomp_notify_receive(listener, req) == 0) {
                if (isExec(req->data.nr) && startsLeft > 0) {
                    --startsLeft;
                    letThrough(listener, req, resp);
                } else {
                    int status = endForDeniedCall(pid, listener, req, resp);
                    seccomp_notify_free(req, resp);
                    return watcher != nullptr ? watcher->ended(status) : status;
                }
            }
        } else if (listener >= 0 && (fds[1].revents & (POLLHUP | POLLERR)) != 0) {
            listener = -1;
        }
        if (watched >= 0 && fds[2].revents != 0 && !watcher->readable()) watched = -1;
        if ((fds[0].revents & POLLIN) != 0) break;
    }
    seccomp_notify_free(req, resp);
    int status = reap(pid);
    return watcher != nullptr ? watcher->ended(status) : status;
}

}  // namespace

std::vector<std::string> guardedCommand(const std::vector<std::string> &argv, Guard guard, const std::string &program) {
    if (guard == Guard::kNone) return argv;
    std::vector<std::string> command = {program};
    if (guard == Guard::kSanitized) command.push_back("--sanitizado");
    if (guard == Guard::kCheckedExtended) command.push_back("--extendidas");
    if (guard == Guard::kCheckedSanitized) command.push_back("--memoria");
    command.push_back("--");
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

int runGuarded(Guard guard, char *const argv[], Watcher *watcher) {
    // Found before the filter, so that each is exactly one exec.
    std::string stdbuf = findProgram("stdbuf"), program = findProgram(argv[0]);
    if (stdbuf.empty() || program.empty()) {
        std::fprintf(stderr, "asignarprev-guard: no se encuentra %s\n", stdbuf.empty() ? "stdbuf" : argv[0]);
        return 127;
    }
    std::vector<char *> command = {stdbuf.data(), const_cast<char *>("-oL"), program.data()};
    for (char *const *arg = argv + 1; *arg != nullptr; ++arg) command.push_back(*arg);
    command.push_back(nullptr);
    int channel[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0) {
        std::perror("asignarprev-guard: socketpair");
        return 126;
    }
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("asignarprev-guard: fork");
        return 126;
    }
    if (pid == 0) {
        close(channel[0]);
        if (watcher != nullptr) watcher->beforeExec();
        startProgram(guard, channel[1], command.data());
    }
    close(channel[1]);
    int listener = receiveDescriptor(channel[0]);
    close(channel[0]);
    if (listener < 0) {
        int status = reap(pid);
        std::fputs("asignarprev-guard: no se pudo poner el filtro de llamadas al sistema (seccomp)\n", stderr);
        return status == 127 ? 127 : 126;
    }
    int status = supervise(pid, listener, watcher);
    close(listener);
    return status;
}

std::string programFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

void installGuard(const std::string &buildDir, const std::string &tempRoot) {
    namespace fs = std::filesystem;
    for (const char *program : {kCheckerProgram, kGuardProgram}) {
        fs::path copy = fs::path(tempRoot) / program;
        std::error_code error;
        fs::copy_file(fs::path(buildDir) / program, copy, fs::copy_options::overwrite_existing, error);
        // Sandboxes of root run as users of their own, who must run it too.
        if (!error) fs::permissions(copy, fs::perms(0755), error);
        if (error) throw Fault("no se puede copiar " + std::string(program) + ": " + error.message());
    }
}

std::string guardIn(const std::string &tempRoot, Guard guard) {
    const char *name = isChecked(guard) ? kCheckerProgram : kGuardProgram;
    std::string program = tempRoot + "/" + name;
    if (access(program.c_str(), X_OK) != 0) throw Fault("no hay " + std::string(name) + " en " + tempRoot);
    return program;
}

}  // namespace run
