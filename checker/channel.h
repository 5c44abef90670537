// The checker's end of a checked run: the socket over which the program
// reports its calls (harness/call_report.h), the program's own two streams
// kept apart, and the run's end when a check fails.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "harness/call_report.h"

namespace checker {

// Writes text on standard error and ends the checker with status 1 (the
// program, while watched, is killed first).
[[noreturn]] void fail(const char *text);

// Keeps this process, and so the program that it starts, on the one core it
// runs on now, unless it already has one alone: each pause then hands the
// core from one to the other, where a pause across two cores leaves the
// program's core idle and costs it its caches, and so user time; and the
// checker reads the program's clock only once the program has left the
// core, when the kernel has counted all it ran. Whoever moves the run
// moves both (the grader's turns).
void keepOnOneCore();

// Has the program of pid killed whenever the checker ends from now on,
// until unwatch.
void watch(pid_t pid);
void unwatch();

/*
 * The socket pair of one run. The program gets descriptors 3 and 4 (the
 * checker's own, given by whoever runs it) as its standard output and
 * error, and its end of the pair as descriptor 3, named by
 * harness::kCheckerFdVariable; the checker keeps the other end.
 * Invariant, once the program runs: at most one report is unanswered, the
 * last one next() returned, and the program waits for that answer.
 */
class Channel {
  public:
    // Makes the pair; ends with status 126 when descriptors 3 and 4 are
    // missing or no pair can be made.
    Channel();

    // In the program's process before exec: its descriptors as above.
    void beforeExec();

    // In the checker once the program runs: closes the program's ends and
    // returns the checker's.
    int started();

    // Answers the report left unanswered (with the reply set, kGoOn by
    // default), then waits for the next, which must be of kind and index:
    // any other ends the run (kOutOfOrderText). Throws Closed when the
    // program ended first.
    harness::CallReport next(harness::ReportKind kind, int32_t index);

    // The same, but throws TimedOut once the process pid has used
    // limitSeconds of CPU time (its exact clock) from the answer on.
    harness::CallReport next(harness::ReportKind kind, int32_t index, pid_t pid, unsigned limitSeconds);

    // Sets the answer to the report left unanswered.
    void setReply(int32_t reply) { reply_ = reply; }

    // Answers the report left unanswered, if any.
    void answer();

    struct Closed {};
    struct TimedOut {};

  private:
    int socket_[2] = {-1, -1};
    bool pending_ = false;
    int32_t reply_ = harness::kGoOn;
};

}  // namespace checker
