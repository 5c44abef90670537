// Theory of operation. The actors are those of checker.cpp: the guard, the
// program (the extended checks or the memory-checked program, linked with
// the solution) and this checker. The program's calls come in one order,
// the suites' (extra/suites.h) after the memory-checked program's share of
// the judge's; the checker's thread follows that order with the same code,
// so that what it prints and checks is what the program alone would print
// and check, while the program only reports and waits. When the program
// ends, the guard's thread hands its status here: only a complete run that
// ended with status 0 gets the last lines, so a program that prints them
// itself or ends early prints them to no one.
#include "checker/program_checker.h"

#include <string.h>

#include <cstdio>

#include "checker/call_checks.h"
#include "checker/extra_session.h"
#include "checker/mirror.h"
#include "extra/suites.h"
#include "harness/benchmark.h"
#include "harness/fixed_trees.h"
#include "harness/judge_lines.h"
#include "tree/tree.h"

namespace checker {
namespace {

using harness::ReportKind;

// The memory-checked program's seed of the extended checks' trees.
constexpr uint64_t kMemorySeed = 42;

}  // namespace

ProgramChecker::ProgramChecker(Program program, uint64_t seed) : program_(program), seed_(seed) { keepOnOneCore(); }

ProgramChecker::~ProgramChecker() {
    if (thread_.joinable()) thread_.join();
}

void ProgramChecker::beforeExec() { channel_.beforeExec(); }

int ProgramChecker::started(pid_t pid) {
    pid_ = pid;
    watch(pid);
    channel_.started();
    thread_ = std::thread([this] { follow(); });
    return -1;
}

void ProgramChecker::follow() {
    try {
        if (program_ == Program::kMemory) {
            followMemory();
        } else {
            followExtra();
        }
        channel_.next(ReportKind::kEnd, 0);
        channel_.answer();
        complete_ = true;
    } catch (const Channel::Closed &) {
        // The program ended: ended() says how.
    }
}

void ProgramChecker::followMemory() {
    std::puts(harness::kCasesRule);
    std::puts(harness::kCasesHeading);
    std::puts(harness::kCasesRule);
    std::puts("");
    RemoteMemory memory(pid_);
    ListScratch scratch;
    for (int i = 0; i < harness::kFixedCaseCount; ++i) {
        std::puts(harness::kFixedCases[i].title);
        checkFixedCall(memory, channel_.next(ReportKind::kFixedCase, i));
    }
    std::printf(harness::kSweepTitleFormat, harness::kSweepMaxSize);
    int32_t call = 0;
    for (int32_t n = 1; n <= harness::kSweepMaxSize; ++n) {
        for (int shape = 0; shape < tree::kShapeCount; ++shape, ++call) {
            std::printf(harness::kMemorySweepTreeFormat, harness::kMemoryTreePrefix, harness::kShapeNames[shape], n);
            checkShapeCall(memory, scratch, call, channel_.next(ReportKind::kSweepCall, call));
        }
    }
    // The benchmark's largest trees, linked as it links them and checked
    // no more than it checks them: only seen in their order.
    for (int shape = 0; shape < tree::kShapeCount; ++shape) {
        std::printf(harness::kMemoryTreeFormat, harness::kBenchmarkMaxSize, harness::kShapeNames[shape]);
        channel_.next(ReportKind::kLargestCall, shape);
    }
    RemoteSession session(channel_, pid_, true);
    try {
        extra::runChecks(kMemorySeed, session, extra::Trees::kShaped);
    } catch (const Channel::Closed &) {
        linking_ = session.linking();
        throw;
    }
}

void ProgramChecker::followExtra() {
    std::printf(harness::kExtraHeadingFormat, static_cast<unsigned long long>(seed_));
    RemoteSession session(channel_, pid_, false);
    try {
        extra::runChecks(seed_, session);
    } catch (const Channel::Closed &) {
        linking_ = session.linking();
        throw;
    }
    std::puts(harness::kExtraPassedLine);
    std::puts(harness::kProfileHeading);
    RemoteTimer timer(channel_, pid_);
    sizes_ = extra::profileLinking(timer);
    timer.end();
}

int ProgramChecker::ended(int status) {
    unwatch();
    if (thread_.joinable()) thread_.join();
    std::fflush(stdout);
    if (status == 0 && !complete_) {
        std::fputs(harness::kEndedEarlyText, stderr);
        return 1;
    }
    if (status != 0) {
        // A signal in a call of the extended checks' trees names the tree,
        // as the program's own guard names it on the program's streams.
        if (status > 128 && status != run::kDeniedCallStatus && !linking_.empty()) {
            const char *name = sigabbrev_np(status - 128);
            std::fprintf(stderr, "%s%s%s\n", linking_.c_str(), harness::kExtraCrashText, name != nullptr ? name : "?");
        }
        return status;
    }
    if (program_ == Program::kMemory) {
        std::puts(harness::kMemoryCleanText);
    } else {
        std::printf(harness::kLinkRatioFormat, extra::linkRatio(sizes_));
        std::printf(harness::kGrowthFormat, extra::growthExponent(sizes_));
    }
    return 0;
}

}  // namespace checker
