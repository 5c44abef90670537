#include "extra/guard.h"

#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "harness/judge_lines.h"

namespace extra {
namespace {

const char *current = "";     // the tree being linked, for the handlers
int32_t currentLevels = 0;    // and its depth
unsigned currentSeconds = 0;  // and its time limit
uintptr_t stackBase = 0;      // an address near the top of the main thread's stack
uintptr_t stackBytes = 0;     // the most that stack may grow to

// A fault this close to the stack's limit, or beyond it, is an overflow.
constexpr uintptr_t kOverflowMargin = uintptr_t{64} << 10;
constexpr uintptr_t kBeyondLimit = uintptr_t{16} << 20;

void say(const char *text) {
    ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
    (void)ignored;
}

// Writes value in decimal, without the C library's formatting (not safe in a
// signal handler).
void sayNumber(uint64_t value) {
    char digits[24];
    char *at = digits + sizeof digits;
    *--at = '\0';
    do {
        *--at = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    say(at);
}

// Returns whether a fault at address lies at the end of the main thread's
// stack: the recursion used it up. A fault more than kBeyondLimit past the
// limit is in another mapping (under an 8 MiB limit the kernel maps the
// others over 100 MiB below it).
bool overflowsStack(uintptr_t address) {
    if (stackBytes == 0 || address >= stackBase) return false;
    uintptr_t depth = stackBase - address;
    return depth + kOverflowMargin >= stackBytes && depth <= stackBytes + kBeyondLimit;
}

void onSignal(int sig, siginfo_t *info, void *) {
    say(current);
    if (sig == SIGPROF) {
        say(harness::kExtraTimeLimitText);
        sayNumber(currentSeconds);
        say(" s\n");
        _exit(1);
    }
    const char *name = sigabbrev_np(sig) != nullptr ? sigabbrev_np(sig) : "?";
    if (sig == SIGSEGV && overflowsStack(reinterpret_cast<uintptr_t>(info->si_addr))) {
        say(harness::kExtraOverflowText);
        say(name);
        say(harness::kExtraOverflowDepthText);
        sayNumber(static_cast<uint64_t>(currentLevels));
        say(" niveles\n");
    } else {
        say(harness::kExtraCrashText);
        say(name);
        say("\n");
    }
    // The line is out: the signal ends the run as it would have.
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(1);
}

// In the process's CPU time, so that a loaded machine, which slows a link
// down in elapsed time alone, never reaches it.
void setTimer(unsigned seconds) {
    struct itimerval timer = {};
    timer.it_value.tv_sec = seconds;
    setitimer(ITIMER_PROF, &timer, nullptr);
}

}  // namespace

void installGuard() {
    char here = 0;
    stackBase = reinterpret_cast<uintptr_t>(&here);
    struct rlimit limit = {};
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) stackBytes = limit.rlim_cur;
    // An alternate stack, so that a solution that overflows its own still gets
    // its line.
    static char stack[1 << 16];
    stack_t alternate = {};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof stack;
    sigaltstack(&alternate, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_ONSTACK | SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, nullptr);
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer its own report says more.
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &action, nullptr);
#endif
}

void beginLinking(const char *description, int32_t levels, unsigned seconds) {
    current = description;
    currentLevels = levels;
    currentSeconds = seconds;
    setTimer(seconds);
}

void endLinking() { setTimer(0); }

}  // namespace extra
