// The checker of a run of the extended checks or of the memory-checked
// program: the one voice of that run, with no submitted code in it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "checker/channel.h"
#include "extra/profile.h"
#include "run/guard.h"

namespace checker {

// The programs built around a solution that this checker watches.
enum class Program {
    kExtra,   // asignarprev-extra --semilla N: the extended checks and the profile
    kMemory,  // asignarprev-memory: the judge's cases and sweep, the largest trees and the extended checks' trees
};

/*
 * Watches one run of program beside the guard, as Checker watches the
 * judge's: the program makes the calls and reports each
 * (harness/call_report.h), and this checker runs the same order of calls
 * on a thread of its own (the guard's thread keeps watching the filter),
 * checks each from the program's memory, prints every line that the
 * program alone prints, and takes the profile's times from the kernel's
 * clock of the program's process.
 * Invariants: a call's name is out before the program may make the call
 * (its report before it is answered after); the run is complete only once
 * every call of the order was seen and the program reported its end; the
 * last lines (the profile's two figures, the memory check's clean line)
 * are printed only for a complete run whose program then ended with
 * status 0, the status its sanitizers leave when they found nothing.
 */
class ProgramChecker : public run::Watcher {
  public:
    // seed: the extended checks' (the memory-checked program's is its own).
    ProgramChecker(Program program, uint64_t seed);
    ~ProgramChecker() override;

    void beforeExec() override;
    int started(pid_t pid) override;
    bool readable() override { return false; }
    int ended(int status) override;

  private:
    // The thread's work: every call in order, then the program's end.
    void follow();
    void followMemory();
    void followExtra();

    Program program_;
    uint64_t seed_;
    Channel channel_;
    pid_t pid_ = -1;
    std::thread thread_;
    bool complete_ = false;
    std::string linking_;  // the tree being linked when the program ended, or ""
    std::vector<extra::SizeTime> sizes_;
};

}  // namespace checker
