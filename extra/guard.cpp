#include "extra/guard.h"

#include <signal.h>
#include <string.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

namespace extra {
namespace {

const char *current = "";  // the tree being linked, for the handlers

void say(const char *text) {
    ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
    (void)ignored;
}

void onSignal(int sig) {
    say(current);
    if (sig == SIGALRM) {
        say(": asignarPrev no termino en el tiempo limite\n");
    } else {
        say(": asignarPrev termino por la senal SIG");
        say(sigabbrev_np(sig) != nullptr ? sigabbrev_np(sig) : "?");
        say("\n");
    }
    _exit(1);
}

void setTimer(unsigned seconds) {
    struct itimerval timer = {};
    timer.it_value.tv_sec = seconds;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

void installGuard() {
    // An alternate stack, so that a solution that overflows its own still gets
    // its line.
    static char stack[1 << 16];
    stack_t alternate = {};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof stack;
    sigaltstack(&alternate, nullptr);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer its own report says more.
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &action, nullptr);
#endif
}

void beginLinking(const char *description, unsigned seconds) {
    current = description;
    setTimer(seconds);
}

void endLinking() { setTimer(0); }

}  // namespace extra
