// Theory of operation. Three actors: the guard (run/guard.h), which starts
// the judge's process under its system-call filter and ends it at a denied
// call; the judge's process, the project's harness linked with the
// submitted solution, which makes the run's calls of asignarPrev and, after
// each, reports the addresses that the call left and blocks until it is
// answered (harness/call_report.h); and this checker, which runs in the
// guard's process, holds no submitted code and is the run's only voice.
// Each report is a claim: the checker counts the reports itself, reads the
// tree, the sentinel and the predecessor variable's node from the judge's
// memory while the judge waits (process_vm_readv, checker/mirror.h), holds
// the tree against the one the builders make and runs the judge's own
// checks on the copy, so that a failed check prints the judge's own line.
// Whether a benchmark call is checked is drawn here once its report came;
// the benchmark's time is read from the kernel's count of the judge's user
// CPU time, never from the judge. The judge's own streams are the
// solution's output: the checker reads nothing from them.
//
// What a pause costs. The judge blocks once per call, so the checker and
// the judge share one core (keepOnOneCore): a pause hands the core over
// and back, where a pause across two cores left the judge's core idle at
// each of the 40,000 pauses and cost it its caches (30 % more user time on
// an otherwise quiet core). A checked tree is read in one look of a few
// large reads and held against the builders' tree node by node for the
// one list a right solution leaves (linkedAsBuilt); only a tree not so
// linked is copied whole (Mirror), from the same look, for the judge's
// checks and their line. Neither weakens a check. The draw is still made
// here, after each report, and the reports still counted here. The judge
// still waits, blocked in the kernel on its socket, from its report to the
// reply, which only the checker can write: no code of its process runs
// while its memory is read but a signal handler of the solution's (whose
// names already make it sospechosa), so there is no early release and no
// read torn by a write. Every read of one look sees the same bytes. And a
// tree that linkedAsBuilt passes is one that the judge's checks pass on
// its Mirror (mirror.h says why, checker_test holds both to it), so a
// forged address passes only where the tree it names is linked right.
#include "checker/checker.h"

#include <sys/random.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "checker/call_checks.h"
#include "checker/channel.h"
#include "checker/mirror.h"
#include "checker/process_clock.h"
#include "harness/benchmark.h"
#include "harness/fixed_trees.h"
#include "harness/judge_lines.h"
#include "harness/timer.h"
#include "harness/verdict.h"
#include "tree/tree.h"

namespace checker {

using harness::ReportKind;

Checker::Checker(int argc, char **argv) : argc_(argc), argv_(argv), decidedFailMs_(harness::decidedFailMs(argc, argv)) {
    keepOnOneCore();
}

void Checker::beforeExec() { channel_.beforeExec(); }

int Checker::started(pid_t pid) {
    pid_ = pid;
    memory_ = std::make_unique<RemoteMemory>(pid);
    watch(pid);
    socket_ = channel_.started();
    announceThrough(0);
    return socket_;
}

bool Checker::readable() {
    harness::CallReport report{};
    ssize_t got = recv(socket_, &report, sizeof report, MSG_DONTWAIT);
    if (got < 0) return errno == EAGAIN || errno == EINTR;
    if (got == 0) return false;
    if (got != static_cast<ssize_t>(sizeof report)) fail(harness::kOutOfOrderText);
    handle(report);
    return true;
}

int Checker::ended(int status) {
    unwatch();
    if (!complete_) {
        if (status != 0) return status;
        std::fflush(stdout);
        std::fputs(harness::kEndedEarlyText, stderr);
        return 1;
    }
    if (status != 0) return status;
    if (elapsedMs_ != 0) std::printf(harness::kTimeFormat, elapsedMs_);
    return harness::runVerdict(argc_, argv_, elapsedMs_);
}

void Checker::announceThrough(int step) {
    for (; announced_ <= step; ++announced_) {
        if (announced_ == 0) {
            std::puts(harness::kCasesRule);
            std::puts(harness::kCasesHeading);
            std::puts(harness::kCasesRule);
            std::puts("");
        }
        if (announced_ < harness::kFixedCaseCount) {
            std::puts(harness::kFixedCases[announced_].title);
        } else if (announced_ == harness::kFixedCaseCount) {
            std::printf(harness::kSweepTitleFormat, harness::kSweepMaxSize);
        } else {
            std::puts("");
            std::puts(harness::kBenchmarkRule);
            std::puts(harness::kBenchmarkHeading);
            std::puts(harness::kBenchmarkRule);
            std::puts("");
        }
    }
}

int Checker::stepOf(ReportKind kind, int32_t index) const {
    if (kind == ReportKind::kFixedCase) return index;
    if (kind == ReportKind::kSweepCall) return harness::kFixedCaseCount;
    return harness::kFixedCaseCount + 1;
}

void Checker::handle(const harness::CallReport &report) {
    if (complete_ || report.kind != expectedKind_ || report.index != expectedIndex_) {
        fail(harness::kOutOfOrderText);
    }
    constexpr int32_t kSweepCalls = tree::kShapeCount * harness::kSweepMaxSize;
    char word = harness::kGoOn;
    int32_t index = report.index;
    switch (report.kind) {
        case ReportKind::kFixedCase:
            checkFixedCall(*memory_, report);
            if (index + 1 < harness::kFixedCaseCount) {
                expectedIndex_ = index + 1;
            } else {
                expectedKind_ = ReportKind::kSweepCall;
                expectedIndex_ = 0;
            }
            break;
        case ReportKind::kSweepCall:
            checkShapeCall(*memory_, scratch_, index, report);
            if (index + 1 < kSweepCalls) {
                expectedIndex_ = index + 1;
            } else {
                expectedKind_ = ReportKind::kBenchmarkStart;
                expectedIndex_ = 0;
            }
            break;
        case ReportKind::kBenchmarkStart:
            startUs_ = cpuUs();
            expectedKind_ = ReportKind::kBenchmarkCall;
            break;
        case ReportKind::kBenchmarkCall:
            if (drawChecked()) checkShapeCall(*memory_, scratch_, index, report);
            if ((index + 1) % tree::kShapeCount == 0) {
                expectedKind_ = ReportKind::kBenchmarkSize;
                expectedIndex_ = (index + 1) / tree::kShapeCount;
            } else {
                expectedIndex_ = index + 1;
            }
            break;
        case ReportKind::kBenchmarkSize: {
            elapsedMs_ = harness::toElapsedMs(startUs_, cpuUs());
            bool last = index == harness::kBenchmarkMaxSize;
            if (!last && elapsedMs_ >= decidedFailMs_) {
                std::printf(harness::kStoppedFormat, index);
                word = harness::kStop;
                last = true;
            }
            expectedKind_ = last ? ReportKind::kEnd : ReportKind::kBenchmarkCall;
            expectedIndex_ = last ? 0 : index * tree::kShapeCount;
            break;
        }
        case ReportKind::kEnd:
            complete_ = true;
            break;
        case ReportKind::kLargestCall:
        case ReportKind::kExtraBefore:
        case ReportKind::kExtraAfter:
        case ReportKind::kProfileStep:
            // Never expected of the judge: the test above ended the run.
            break;
    }
    // The next call's title is out before the judge may make it, as the
    // judge prints it: a run ended there, by its limit or the group's, is
    // told in that case.
    if (!complete_) announceThrough(stepOf(expectedKind_, expectedIndex_));
    reply(word);
}

bool Checker::drawChecked() {
    int32_t needed = harness::kCheckedCalls - drawnSoFar_;
    if (needed <= 0) return false;
    if (randomPool_.empty()) {
        randomPool_.resize(4096);
        char *at = reinterpret_cast<char *>(randomPool_.data());
        size_t size = randomPool_.size() * sizeof randomPool_[0];
        while (size > 0) {
            ssize_t got = getrandom(at, size, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                std::perror(harness::kRandomErrorLabel);
                std::exit(1);
            }
            at += got;
            size -= static_cast<size_t>(got);
        }
    }
    uint64_t draw = randomPool_.back();
    randomPool_.pop_back();
    // Selection sampling: the call is checked with the chance of the checks
    // still due among the calls still to come (a 64-bit draw modulo at most
    // 30000 favours no call by more than 2^-49).
    auto remaining = static_cast<uint64_t>(harness::kBenchmarkCalls - expectedIndex_);
    if (draw % remaining >= static_cast<uint64_t>(needed)) return false;
    ++drawnSoFar_;
    return true;
}

int64_t Checker::cpuUs() const {
    // As the kernel gives getrusage's user time, which the judge reads in
    // make run: the exact time, shared out as the ticks found it.
    int64_t ticked = readClock(pid_, Clock::kTicked), user = readClock(pid_, Clock::kTickedUser);
    int64_t exact = readClock(pid_, Clock::kExact);
    if (ticked < 0 || user < 0 || exact < 0) fail(harness::kUnreadableText);
    if (ticked == 0) return 0;
    return static_cast<int64_t>(static_cast<double>(exact) * static_cast<double>(user) / static_cast<double>(ticked) /
                                1000);
}

void Checker::reply(char word) {
    // A judge's process that no longer listens ends on its own.
    send(socket_, &word, 1, MSG_NOSIGNAL);
}

}  // namespace checker
