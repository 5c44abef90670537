#include "checker/channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "checker/process_clock.h"
#include "harness/judge_lines.h"

namespace checker {
namespace {

// The program's process, while it may still run: ended with the checker.
pid_t watchedPid = -1;

void killWatched() {
    if (watchedPid > 0) kill(watchedPid, SIGKILL);
}

}  // namespace

void keepOnOneCore() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0 || CPU_COUNT(&cores) <= 1) return;
    int core = sched_getcpu();
    if (core < 0) return;
    CPU_ZERO(&cores);
    CPU_SET(core, &cores);
    sched_setaffinity(0, sizeof cores, &cores);
}

void fail(const char *text) {
    std::fflush(stdout);
    std::fputs(text, stderr);
    std::exit(1);
}

void watch(pid_t pid) {
    static const bool registered = std::atexit(killWatched) == 0;
    (void)registered;
    watchedPid = pid;
}

void unwatch() { watchedPid = -1; }

Channel::Channel() {
    if (fcntl(3, F_GETFD) < 0 || fcntl(4, F_GETFD) < 0) {
        std::fputs("asignarprev-checker: faltan los descriptores 3 y 4 de la salida de la solucion\n", stderr);
        std::exit(126);
    }
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, socket_) != 0) {
        std::perror("asignarprev-checker: socketpair");
        std::exit(126);
    }
    setenv(harness::kCheckerFdVariable, "3", 1);
}

void Channel::beforeExec() {
    dup2(3, 1);
    dup2(4, 2);
    dup2(socket_[1], 3);
    close(4);
}

int Channel::started() {
    close(3);
    close(4);
    close(socket_[1]);
    return socket_[0];
}

void Channel::answer() {
    if (!pending_) return;
    pending_ = false;
    // Little-endian, as harness::ask reads it; a program that no longer
    // listens ends on its own.
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(static_cast<uint32_t>(reply_) >> (8 * i));
    reply_ = harness::kGoOn;
    send(socket_[0], bytes, sizeof bytes, MSG_NOSIGNAL);
}

harness::CallReport Channel::next(harness::ReportKind kind, int32_t index) { return next(kind, index, -1, 0); }

harness::CallReport Channel::next(harness::ReportKind kind, int32_t index, pid_t pid, unsigned limitSeconds) {
    std::fflush(stdout);
    int64_t startNs = pid > 0 ? readClock(pid, Clock::kExact) : -1;
    answer();
    // A look at the process's clock a tenth of a second apart, while it runs.
    while (startNs >= 0) {
        struct pollfd readable = {socket_[0], POLLIN, 0};
        if (poll(&readable, 1, 100) != 0) break;
        int64_t nowNs = readClock(pid, Clock::kExact);
        if (nowNs >= 0 && nowNs - startNs >= static_cast<int64_t>(limitSeconds) * 1000000000) throw TimedOut{};
    }
    harness::CallReport report{};
    ssize_t got = 0;
    do {
        got = recv(socket_[0], &report, sizeof report, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) throw Closed{};
    if (got != static_cast<ssize_t>(sizeof report) || report.kind != kind || report.index != index) {
        fail(harness::kOutOfOrderText);
    }
    pending_ = true;
    return report;
}

}  // namespace checker
