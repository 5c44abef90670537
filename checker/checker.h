// The checker of a judged run: the one process that gives a run's verdict,
// with no submitted code in it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "checker/channel.h"
#include "checker/mirror.h"
#include "harness/call_report.h"
#include "run/guard.h"

namespace checker {

/*
 * Watches one run of a judge (the judge's program linked with a solution)
 * beside the guard, from outside the judge's process, and writes every
 * line of the judge's on its own two streams, as the judge alone would
 * write them: the judge's process keeps its own streams, the solution's
 * output, and prints nothing of the judge's (harness/call_report.h).
 *
 * Invariants: the reports are counted here and must come in the one order
 * a run makes them (expected_); each is answered only once what it claims
 * was checked, so the judge's process waits, blocked, through every check;
 * a fixed case's or the sweep's call is always checked, and a benchmark
 * call is checked or not by a draw made here after the call returned
 * (selection sampling: kCheckedCalls of the kBenchmarkCalls, every set
 * equally likely); the benchmark's time is the user CPU time that the
 * kernel counted for the judge's process between the report before the
 * timed span and the one after its last size, read while the process
 * waits, so no pause, check or report is in it, and by getrusage's rule:
 * the exact time it ran, shared out between user and system as the
 * clock's ticks found it.
 */
class Checker : public run::Watcher {
  public:
    // argv is the judge's command line (argv[0] its program), argc its
    // count; the argument is checked first, as the judge checks it.
    Checker(int argc, char **argv);

    void beforeExec() override;
    int started(pid_t pid) override;
    bool readable() override;
    int ended(int status) override;

  private:
    // The output up to and including step (0 to 5: the banner and the
    // fixed cases' titles; 6 the sweep's title; 7 the benchmark's header).
    void announceThrough(int step);
    // The step whose output a report of kind belongs to.
    int stepOf(harness::ReportKind kind, int32_t index) const;
    void handle(const harness::CallReport &report);
    bool drawChecked();
    int64_t cpuUs() const;
    void reply(char word);

    int argc_;
    char **argv_;
    int64_t decidedFailMs_;
    Channel channel_;
    int socket_ = -1;  // the checker's end of channel_
    pid_t pid_ = -1;
    int announced_ = 0;  // steps whose output is out
    harness::ReportKind expectedKind_ = harness::ReportKind::kFixedCase;
    int32_t expectedIndex_ = 0;
    bool complete_ = false;
    int64_t startUs_ = 0;
    int32_t elapsedMs_ = 0;
    int32_t drawnSoFar_ = 0;  // benchmark calls checked so far
    std::vector<uint64_t> randomPool_;
    // Kept from one check to the next, so that a check allocates no more.
    std::unique_ptr<RemoteMemory> memory_;
    ListScratch scratch_;
};

}  // namespace checker
