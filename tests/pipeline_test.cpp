// The grader's pipeline driven by hand: each step's child ended with the
// judge's own lines (tests/expected) and no process started, so that every
// transition of a submission's stage is seen with the record it leaves:
// run together (ctest's pipeline.every_transition_is_taken), the tests
// check at their end that each row of kTransitions was taken by one.
#include "grading/pipeline.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/judge_lines.h"
#include "harness/verdict.h"
#include "verdicts/memory_check.h"
#include "verdicts/rounds.h"

namespace {

using grading::Side;
using grading::Stage;
using grading::Step;

std::string fixture(const std::string &name) {
    std::ifstream in(std::string(ASIGNARPREV_EXPECTED_DIR) + "/" + name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Returns text with its figure N replaced by n.
std::string filled(std::string text, int64_t n) { return text.replace(text.find('N'), 1, std::to_string(n)); }

// Returns the judge's standard output of a whole run: every check, a
// benchmark of timeMs stopped after the trees of stoppedAfter nodes (0: not
// stopped), and, given the argument refMs (0: none), the overhead over it.
std::string judgeOut(int32_t timeMs, int32_t stoppedAfter, int32_t refMs) {
    std::string out = fixture("checks.txt") + fixture("benchmark_header.txt");
    if (stoppedAfter > 0) out += filled(fixture("stopped.txt"), stoppedAfter);
    out += filled(fixture("time.txt"), timeMs);
    if (refMs == 0) return out;
    std::string reference = fixture("reference_1.txt");
    reference.replace(reference.find("= 1 ") + 2, 1, std::to_string(refMs));
    return out + filled(reference, harness::computeOverheadPct(timeMs, refMs));
}

// Returns a child that exited with status, having written out and err and
// used cpuMs of user CPU time.
run::Child exited(int status, const std::string &out, const std::string &err = "", int64_t cpuMs = 0) {
    run::Child child;
    child.done = true;
    child.status = status;
    child.out = out;
    child.err = err;
    child.usage.ru_utime.tv_sec = cpuMs / 1000;
    child.usage.ru_utime.tv_usec = cpuMs % 1000 * 1000;
    return child;
}

// Returns a child that signal ended, by the limit named (or "") or of its own.
run::Child killed(int signal, const std::string &out, const std::string &limit = "") {
    run::Child child = exited(-1, out);
    child.signal = signal;
    child.limit = limit;
    return child;
}

// A judge run given refMs that passed with a benchmark of timeMs.
run::Child passes(int32_t timeMs, int32_t refMs) {
    return exited(0, judgeOut(timeMs, 0, refMs) + fixture("passed.txt"), "", timeMs);
}

// A judge run given refMs that was too slow, stopped after stoppedAfter nodes.
run::Child tooSlow(int32_t timeMs, int32_t stoppedAfter, int32_t refMs) {
    return exited(1, judgeOut(timeMs, stoppedAfter, refMs), fixture("too_slow.txt"), timeMs);
}

// A run of the project's own judge without an argument: a reference run, or
// the one beside a round's judged run.
run::Child plain(int32_t timeMs) { return exited(0, judgeOut(timeMs, 0, 0) + fixture("passed.txt"), "", timeMs); }

// A probe whose benchmark stopped after the trees of stoppedAfter nodes: 1000
// projects as far as the project's own probe below, 300 far beyond it.
run::Child probe(int32_t stoppedAfter) { return tooSlow(181, stoppedAfter, verdicts::kProbeArgMs); }

// A judge run that failed the check of the tree of one node.
run::Child failsCheck() {
    std::string checks = fixture("checks.txt");
    return exited(1, checks.substr(0, checks.find("Caso abb de un nodo x=1")), fixture("depth_limited_failed.txt"));
}

const run::Child kBuilt = exited(0, "");

// Returns the extended checks' profile lines of ratio and growth, as their
// program prints them.
std::string profile(double ratio, double growth) {
    char ratioLine[128], growthLine[128];
    std::snprintf(ratioLine, sizeof ratioLine, harness::kLinkRatioFormat, ratio);
    std::snprintf(growthLine, sizeof growthLine, harness::kGrowthFormat, growth);
    return std::string(ratioLine) + growthLine;
}

// Extended checks that passed: linking at 1.2 times the reference's cost, and linear.
const run::Child kExtraPassed = exited(0, profile(1.20, 1.02));

// Returns child as a run under the checker whose program wrote ownErr on
// its own standard error.
run::Child underChecker(run::Child child, const std::string &ownErr = "") {
    child.checked = true;
    child.ownErr = ownErr;
    return child;
}

// A memory-checked run that found nothing: the checker's clean line.
const run::Child kMemoryClean = underChecker(exited(0, std::string(harness::kMemoryCleanText) + "\n"));

// A memory-checked run of e0.c stopped by a use after free on its line 7,
// the sanitizer's report on the program's own standard error.
const run::Child kMemoryFault =
    underChecker(exited(verdicts::kMemoryReportStatus, "Caso arbol nulo: debe continuar vacio\n"),
                 "==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x604000000010\n"
                 "READ of size 4 at 0x604000000010 thread T0\n"
                 "    #0 0x55dea2a51534 in asignarPrev e0.c:7\n"
                 "    #1 0x55dea2a962e6 in linkAndCompare /juez/harness/fixed_cases.cpp:18\n");
const char kNearTitle[] = "Caso arbol de un nodo con x=5";

// The moves that the tests so far took, by row of kTransitions.
std::vector<int64_t> movesTaken(std::size(grading::kTransitions));

// At the end of a run of the tests with ASIGNARPREV_EVERY_TRANSITION set,
// fails naming each row of kTransitions that no test took.
class EveryTransitionTaken : public ::testing::Environment {
  public:
    void TearDown() override {
        if (std::getenv("ASIGNARPREV_EVERY_TRANSITION") == nullptr) return;
        for (size_t row = 0; row < movesTaken.size(); ++row) {
            const grading::Transition &move = grading::kTransitions[row];
            EXPECT_GT(movesTaken[row], 0) << "no test moves " << grading::stageName(move.from) << " -> "
                                          << grading::stageName(move.to) << " (" << move.where << ")";
        }
    }
};
::testing::Environment *const kEveryTransitionTaken = ::testing::AddGlobalTestEnvironment(new EveryTransitionTaken);

/*
 * A grading of submissions e0.c, e1.c, ... on a number of slots, driven as
 * runQueue would: after each child ends, take fills the free slots. running
 * holds the tags of the children started and not yet ended; finished, the
 * submissions whose records were kept, in order.
 */
class PipelineTest : public ::testing::Test {
  protected:
    // Starts a grading of count submissions on slots slots, against the
    // reference refMs, or one measured when it is 0.
    void begin(size_t count, int slots, int32_t refMs) {
        options.ownSolution = "/juez/asignar_prev.cpp";
        options.jobs = slots;
        options.isolation = run::Isolation::kNone;
        if (refMs > 0) options.refMs = refMs;
        options.announce = [](const std::string &) {};
        std::vector<size_t> pending;
        for (size_t i = 0; i < count; ++i) {
            std::string name = "e" + std::to_string(i) + ".c";
            submissions.push_back({name, "/entregas/" + name, ""});
            pending.push_back(i);
        }
        report.submissions.resize(count);
        pipeline.emplace(options, kit, "/tmp", submissions, report,
                         [this](size_t i, const grading::Pipeline &) { finished.push_back(i); });
        pipeline->start(pending);
        refill();
    }

    void TearDown() override {
        if (!pipeline) return;
        for (size_t row = 0; row < movesTaken.size(); ++row) movesTaken[row] += pipeline->stages().taken()[row];
    }

    // Starts what the pipeline gives on the free slots.
    void refill() {
        for (const run::TaggedJob &job : pipeline->take(options.jobs - static_cast<int>(running.size()))) {
            running.push_back(job.tag);
        }
    }

    // Returns the tag of the first running child of step for submission i
    // (none: the project's own) on side, or none.
    std::optional<size_t> find(Step step, std::optional<size_t> i, Side side = Side::kOnly) const {
        for (size_t tag : running) {
            const grading::Task &task = pipeline->taskOf(tag);
            if (task.step == step && task.submission == i && pipeline->sideOf(tag) == side) return tag;
        }
        return std::nullopt;
    }

    // Returns the judged argument of the running step, or -1 when it is not running.
    int32_t stopOf(Step step, size_t i, Side side = Side::kOnly) const {
        std::optional<size_t> tag = find(step, i, side);
        return tag ? pipeline->taskOf(*tag).stopMs : -1;
    }

    // Returns how many rounds of submission i run.
    size_t roundsRunning(size_t i) const {
        size_t count = 0;
        for (size_t tag : running)
            count += pipeline->taskOf(tag).submission == i && pipeline->sideOf(tag) == Side::kOwn;
        return count;
    }

    // Returns how many runs of the project's own run beside rounds.
    size_t ownRunsRunning() const {
        return static_cast<size_t>(std::count_if(running.begin(), running.end(),
                                                 [&](size_t tag) { return pipeline->sideOf(tag) == Side::kOwn; }));
    }

    // Ends the running child of step as child, and fills the slots again
    // unless told to wait for the next to end.
    void end(Step step, std::optional<size_t> i, run::Child child, Side side = Side::kOnly, bool refilled = true) {
        std::optional<size_t> tag = find(step, i, side);
        ASSERT_TRUE(tag) << "step " << static_cast<int>(step) << " of " << i.value_or(999) << " is not running";
        running.erase(std::find(running.begin(), running.end(), *tag));
        pipeline->done(*tag, child);
        if (refilled) refill();
    }

    // Ends a round of submission i: its judged run, then the project's own
    // beside it, or the other way round.
    void endRound(size_t i, const run::Child &judged, const run::Child &own, bool ownFirst = false) {
        if (ownFirst) end(Step::kRound, i, own, Side::kOwn);
        end(Step::kRound, i, judged, Side::kJudged);
        if (!ownFirst) end(Step::kRound, i, own, Side::kOwn);
    }

    // Ends the project's own compile and probe.
    void ownSolutionReady() {
        end(Step::kOwnCompile, std::nullopt, kBuilt);
        end(Step::kOwnProbe, std::nullopt, probe(1000));
    }

    // Ends submission i's memory check, both running in turn: its build,
    // then its run as memoryRun.
    void endMemoryCheck(size_t i, const run::Child &memoryRun = kMemoryClean) {
        end(Step::kMemoryBuild, i, kBuilt);
        end(Step::kMemoryRun, i, memoryRun);
    }

    // Brings near submission i from its compile to its memory-checked run,
    // running, its extended checks having failed to build.
    void toMemoryRun(size_t i) {
        compiledAndListed(i);
        end(Step::kProbe, i, probe(1000));
        end(Step::kExtraBuild, i, exited(1, ""));
        end(Step::kMemoryBuild, i, kBuilt);
    }

    // Ends submission i's compile and listing.
    void compiledAndListed(size_t i) {
        end(Step::kCompile, i, kBuilt);
        end(Step::kSymbols, i, exited(0, ""));
    }

    // Brings submission 0, on slots slots against a given reference of
    // 5000 ms, to its probe's end with probeChild.
    void probed(int slots, const run::Child &probeChild) {
        begin(1, slots, 5000);
        ownSolutionReady();
        compiledAndListed(0);
        end(Step::kProbe, 0, probeChild);
    }

    grading::GradeOptions options;
    const verdicts::Kit kit{"/juez/asignarprev-build-judge", "", "", {}};
    std::vector<grading::Submission> submissions;
    reports::GradeReport report;
    std::optional<grading::Pipeline> pipeline;
    std::vector<size_t> running;
    std::vector<size_t> finished;
};

/*
 * Two queued tasks, and whether the first starts before the second: a
 * step nearer its submission's verdict first (a settled check's run, a
 * first run or round, a check's run, a check's build, a probe, a listing,
 * a compile); among runs and rounds, the longest first; among the other
 * steps, the earliest submission's first.
 */
struct OrderCase {
    const char *name;
    grading::Task first, second;
    bool firstStarts;
};

void PrintTo(const OrderCase &c, std::ostream *os) { *os << c.name; }

class QueueOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(QueueOrderTest, AStepNearerItsVerdictStartsFirst) {
    const OrderCase &c = GetParam();
    EXPECT_EQ(grading::startsBefore(c.first, c.second), c.firstStarts);
    EXPECT_EQ(grading::startsBefore(c.second, c.first), !c.firstStarts);
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, QueueOrderTest,
    ::testing::Values(
        OrderCase{"settled_extra_run_before_a_longer_first_run",
                  {Step::kExtraRun, 0, 2000, 0, true},
                  {Step::kFirstRun, 1, 9000, 5000},
                  true},
        OrderCase{"settled_memory_run_before_a_round",
                  {Step::kMemoryRun, 0, 3000, 0, true},
                  {Step::kRound, 1, 9000, 10000},
                  true},
        OrderCase{"unsettled_extra_run_after_a_longer_first_run",
                  {Step::kExtraRun, 0, 2000},
                  {Step::kFirstRun, 1, 9000, 5000},
                  false},
        OrderCase{"round_before_a_longer_checks_run", {Step::kRound, 3, 2000, 5000}, {Step::kMemoryRun, 0, 3000}, true},
        OrderCase{"longer_of_two_rounds_first", {Step::kRound, 3, 9000, 5000}, {Step::kRound, 0, 5000, 5000}, true},
        OrderCase{
            "earlier_submissions_checks_run_first", {Step::kExtraRun, 0, 2000}, {Step::kMemoryRun, 1, 3000}, true},
        OrderCase{"checks_run_before_a_build", {Step::kExtraRun, 4, 2000}, {Step::kMemoryBuild, 0, 0}, true},
        OrderCase{"build_before_a_probe", {Step::kExtraBuild, 4, 0}, {Step::kProbe, 0, 0}, true},
        OrderCase{"probe_before_a_listing", {Step::kProbe, 4, 0}, {Step::kSymbols, 0, 0}, true},
        OrderCase{"listing_before_a_compile", {Step::kSymbols, 4, 0}, {Step::kCompile, 0, 0}, true},
        OrderCase{"earlier_submissions_compile_first", {Step::kCompile, 2, 0}, {Step::kCompile, 3, 0}, true},
        OrderCase{"own_probe_before_a_settled_run",
                  {Step::kOwnProbe, std::nullopt, 0},
                  {Step::kExtraRun, 0, 2000, 0, true},
                  true},
        OrderCase{"longer_of_two_settled_runs_first",
                  {Step::kMemoryRun, 1, 3000, 0, true},
                  {Step::kExtraRun, 0, 2000, 0, true},
                  true}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

// Every child that ends is a row of the step log, in the order they ended:
// its step, its submission, and the lowest slot that no running child held.
TEST_F(PipelineTest, EveryChildThatEndsIsARowOfTheStepLogOnTheLowestFreeSlot) {
    begin(2, 3, 0);
    ownSolutionReady();
    end(Step::kCompile, 0, exited(1, "", "e0.c:1:1: error: falta ;"));
    end(Step::kCompile, 1, kBuilt);
    end(Step::kSymbols, 1, exited(0, ""));
    std::vector<std::string> rows;
    for (const grading::StepRow &row : pipeline->stepLog()) {
        rows.push_back(row.step + " " + row.submission + " " + std::to_string(row.slot));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"own_compile  0", "own_probe  0", "compile e0.c 1", "compile e1.c 2",
                                              "symbols e1.c 0"}));
}

TEST_F(PipelineTest, OnOneSlotASubmissionGoesThroughToItsRecordBeforeTheNextCompiles) {
    begin(2, 1, 5000);
    ownSolutionReady();
    end(Step::kCompile, 0, kBuilt);
    end(Step::kSymbols, 0, kBuilt);
    end(Step::kProbe, 0, probe(1000));
    end(Step::kFirstRun, 0, passes(4500, 5000));
    EXPECT_EQ(pipeline->stageOf(0), Stage::kAwaitingExtras);
    end(Step::kExtraBuild, 0, kBuilt);
    end(Step::kExtraRun, 0, kExtraPassed);
    EXPECT_FALSE(find(Step::kCompile, 1)) << "the next compile waits for the checks of the one past its probe";
    endMemoryCheck(0);
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_EQ(report.submissions[0].verdict, verdicts::Verdict::kCorrecta);
    EXPECT_TRUE(find(Step::kCompile, 1));
}

struct CompileCase {
    const char *name;
    run::Child compile;
    const char *diagnostic;
};

void PrintTo(const CompileCase &c, std::ostream *os) { *os << c.name; }

class PipelineCompileTest : public PipelineTest, public ::testing::WithParamInterface<CompileCase> {};

TEST_P(PipelineCompileTest, AFailedCompileEndsAsNoCompilaAndRunsNothingMore) {
    begin(1, 4, 5000);
    end(Step::kCompile, 0, GetParam().compile);
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(record.verdict, verdicts::Verdict::kNoCompila);
    EXPECT_EQ(record.diagnostic, GetParam().diagnostic);
    EXPECT_EQ(record.limit, GetParam().compile.limit);
    EXPECT_EQ(pipeline->stageOf(0), Stage::kFinished);
    EXPECT_EQ(finished, std::vector<size_t>{0});
    ownSolutionReady();
    EXPECT_TRUE(running.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, PipelineCompileTest,
    ::testing::Values(CompileCase{"compiler_error",
                                  exited(1, "", "e0.c: In function 'asignarPrev':\ne0.c:3:5: error: expected ';'\n"),
                                  "e0.c:3:5: error: expected ';'"},
                      CompileCase{"past_its_limit", killed(SIGKILL, "", "tiempo_cpu"),
                                  "límite de tiempo_cpu al compilar"}),
    [](const ::testing::TestParamInfo<CompileCase> &info) { return std::string(info.param.name); });

struct ProbeCase {
    const char *name;
    run::Child probe;
    verdicts::Verdict verdict;
    const char *caseTitle;
    bool memoryChecked;  // a crash: its record waits for its memory check
};

void PrintTo(const ProbeCase &c, std::ostream *os) { *os << c.name; }

class PipelineProbeTest : public PipelineTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(PipelineProbeTest, AProbeThatFailsEndsItsSubmissionWithoutAFirstRun) {
    probed(4, GetParam().probe);
    if (GetParam().memoryChecked) {
        EXPECT_EQ(pipeline->stageOf(0), Stage::kAwaitingExtras);
        EXPECT_TRUE(finished.empty());
        endMemoryCheck(0);
    }
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(record.verdict, GetParam().verdict);
    EXPECT_EQ(record.caseTitle, GetParam().caseTitle);
    EXPECT_FALSE(record.timeMs);
    EXPECT_FALSE(record.overheadPct);
    EXPECT_EQ(record.referenceMs, 5000);
    EXPECT_EQ(pipeline->stageOf(0), Stage::kFinished);
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_TRUE(running.empty()) << "neither a first run nor the extended checks";
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, PipelineProbeTest,
    ::testing::Values(ProbeCase{"fails_a_check", failsCheck(), verdicts::Verdict::kIncorrecta, kNearTitle, false},
                      ProbeCase{"crashes", killed(SIGSEGV, fixture("checks.txt")), verdicts::Verdict::kErrorDeEjecucion,
                                "Caso abbs de 1 a 100 nodos, equilibrado, desequilibrado por izquierda y derecha",
                                true},
                      ProbeCase{"past_its_memory", killed(SIGKILL, judgeOut(50, 0, 0), "memoria"),
                                verdicts::Verdict::kLimiteExcedido, "Benchmark de asignarPrev", false}),
    [](const ::testing::TestParamInfo<ProbeCase> &info) { return std::string(info.param.name); });

TEST_F(PipelineTest, APassingFirstRunWaitsForTheExtendedChecksQueuedBesideIt) {
    probed(4, probe(1000));
    EXPECT_EQ(pipeline->stageOf(0), Stage::kFirstRun);
    EXPECT_EQ(stopOf(Step::kFirstRun, 0), 5000);
    EXPECT_TRUE(find(Step::kExtraBuild, 0));
    EXPECT_TRUE(find(Step::kMemoryBuild, 0));
    end(Step::kFirstRun, 0, passes(4500, 5000));
    EXPECT_EQ(report.submissions[0].verdict, verdicts::Verdict::kCorrecta);
    EXPECT_EQ(pipeline->stageOf(0), Stage::kAwaitingExtras);
    EXPECT_TRUE(finished.empty());
    end(Step::kExtraBuild, 0, kBuilt);
    end(Step::kExtraRun, 0, kExtraPassed);
    EXPECT_TRUE(finished.empty()) << "its memory check has not ended";
    endMemoryCheck(0);
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_EQ(record.extraVerdict, verdicts::Verdict::kCorrecta);
    EXPECT_EQ(record.linkRatio, 1.2);
    EXPECT_EQ(record.growthExponent, 1.02);
    EXPECT_EQ(record.overheadPct, harness::computeOverheadPct(4500, 5000));
    EXPECT_EQ(record.verdictReferenceMs, 5000);
    EXPECT_TRUE(record.rounds.empty());
}

TEST_F(PipelineTest, AMemoryFaultMakesAPassingRecordErrorDeMemoriaWithoutItsExtendedChecks) {
    probed(4, probe(1000));
    endMemoryCheck(0, kMemoryFault);
    end(Step::kExtraBuild, 0, kBuilt);
    end(Step::kExtraRun, 0, kExtraPassed);
    EXPECT_TRUE(finished.empty()) << "its first run has not ended";
    end(Step::kFirstRun, 0, passes(4500, 5000));
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_EQ(record.verdict, verdicts::Verdict::kErrorDeMemoria);
    EXPECT_EQ(record.diagnostic, "uso de memoria liberada en e0.c:7");
    EXPECT_EQ(record.caseTitle, "Caso arbol nulo: debe continuar vacio");
    EXPECT_FALSE(record.extraVerdict);
}

TEST_F(PipelineTest, ACrashWhoseMemoryRunFindsAFaultIsErrorDeMemoria) {
    probed(4, killed(SIGSEGV, fixture("checks.txt")));
    EXPECT_FALSE(find(Step::kExtraBuild, 0));
    endMemoryCheck(0, kMemoryFault);
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_EQ(report.submissions[0].verdict, verdicts::Verdict::kErrorDeMemoria);
    EXPECT_EQ(report.submissions[0].diagnostic, "uso de memoria liberada en e0.c:7");
    EXPECT_TRUE(running.empty());
}

TEST_F(PipelineTest, AGradingWhoseProbesAllFailMeasuresNoReference) {
    // As when one changed file is graded again and fails its checks.
    begin(1, 8, 0);
    ownSolutionReady();
    compiledAndListed(0);
    end(Step::kProbe, 0, failsCheck());
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_EQ(report.submissions[0].verdict, verdicts::Verdict::kIncorrecta);
    EXPECT_EQ(report.submissions[0].referenceMs, 0);
    EXPECT_TRUE(running.empty()) << "no reference run";
}

// The argument of a round's judged run before any of the project's own runs
// ended: twice the estimate from the project's own probe.
int32_t estimatedStopMs() {
    return verdicts::stopArgumentMs(static_cast<int32_t>(2 * verdicts::projectedMs(probe(1000).out)));
}

TEST_F(PipelineTest, AMeasuredGradingChecksANearSubmissionFirstThenTimesItInOneRound) {
    begin(2, 8, 0);
    end(Step::kOwnCompile, std::nullopt, kBuilt);
    compiledAndListed(0);
    compiledAndListed(1);
    EXPECT_EQ(pipeline->stageOf(0), Stage::kAwaitingOwnProbe);
    end(Step::kOwnProbe, std::nullopt, probe(1000));
    end(Step::kProbe, 1, failsCheck());
    EXPECT_EQ(finished, std::vector<size_t>{1}) << "a failed probe is kept at once";
    end(Step::kProbe, 0, probe(1000));
    EXPECT_EQ(pipeline->stageOf(0), Stage::kChecking);
    EXPECT_FALSE(find(Step::kFirstRun, 0));
    EXPECT_EQ(roundsRunning(0), 0u) << "no timing before its checks end";
    end(Step::kMemoryBuild, 0, kBuilt);
    ASSERT_TRUE(find(Step::kMemoryRun, 0));
    EXPECT_FALSE(pipeline->taskOf(*find(Step::kMemoryRun, 0)).settled) << "it goes with the rounds, the longest first";
    end(Step::kMemoryRun, 0, kMemoryClean);
    end(Step::kExtraBuild, 0, kBuilt);
    end(Step::kExtraRun, 0, kExtraPassed);
    EXPECT_EQ(pipeline->stageOf(0), Stage::kFirstRound);
    EXPECT_EQ(roundsRunning(0), 1u);
    EXPECT_EQ(stopOf(Step::kRound, 0, Side::kJudged), estimatedStopMs());
    endRound(0, passes(5200, estimatedStopMs()), plain(5000));
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(finished, (std::vector<size_t>{1, 0}));
    EXPECT_EQ(record.verdict, verdicts::Verdict::kCorrecta);
    ASSERT_EQ(record.rounds.size(), 1u);
    EXPECT_EQ(record.overheadPct, 4);
    EXPECT_EQ(record.verdictReferenceMs, 5000) << "the project's own run beside it";
    EXPECT_EQ(record.referenceMs, 0) << "no class reference";
    EXPECT_FALSE(record.firstOverheadPct) << "no single run";
    EXPECT_EQ(record.linkRatio, 1.2);
    EXPECT_EQ(report.referenceRuns, 0);
    EXPECT_TRUE(running.empty()) << "no run of the project's own apart from a round";
}

TEST_F(PipelineTest, FirstRoundsQueuedTogetherShareOneRunOfTheProjectsOwn) {
    begin(2, 4, 0);
    ownSolutionReady();
    toMemoryRun(0);
    toMemoryRun(1);
    end(Step::kMemoryRun, 0, kMemoryClean, Side::kOnly, false);
    end(Step::kMemoryRun, 1, kMemoryClean);
    ASSERT_TRUE(find(Step::kRound, 0, Side::kJudged));
    ASSERT_TRUE(find(Step::kRound, 1, Side::kJudged));
    EXPECT_EQ(ownRunsRunning(), 1u) << "three slots: both judged runs and one own run";
    std::optional<size_t> own = find(Step::kRound, 0, Side::kOwn);
    if (!own) own = find(Step::kRound, 1, Side::kOwn);
    ASSERT_TRUE(own);
    end(Step::kRound, pipeline->taskOf(*own).submission, plain(5000), Side::kOwn);
    end(Step::kRound, 0, passes(5200, estimatedStopMs()), Side::kJudged);
    end(Step::kRound, 1, passes(8000, estimatedStopMs()), Side::kJudged);
    EXPECT_EQ(finished, (std::vector<size_t>{0}));
    EXPECT_EQ(report.submissions[0].verdict, verdicts::Verdict::kCorrecta);
    EXPECT_EQ(report.submissions[0].verdictReferenceMs, 5000);
    EXPECT_EQ(report.submissions[0].overheadPct, 4);
    EXPECT_EQ(pipeline->stageOf(1), Stage::kRounds) << "60 % over the shared run: within the band, rounds follow";
}

TEST_F(PipelineTest, ALoneRoundLetsTheQueuedChecksGoFirstUntilOthersJoinIt) {
    begin(2, 2, 0);
    ownSolutionReady();
    compiledAndListed(0);
    end(Step::kProbe, 0, probe(1000));
    end(Step::kExtraBuild, 0, exited(1, ""));
    end(Step::kMemoryBuild, 0, kBuilt);
    compiledAndListed(1);
    end(Step::kProbe, 1, probe(1000));
    end(Step::kExtraBuild, 1, kBuilt, Side::kOnly, false);
    end(Step::kMemoryRun, 0, kMemoryClean);
    ASSERT_TRUE(find(Step::kMemoryBuild, 1));
    EXPECT_TRUE(find(Step::kExtraRun, 1)) << "the round of 0 waits, alone, while 1's checks are queued";
    end(Step::kMemoryBuild, 1, kBuilt);
    EXPECT_TRUE(find(Step::kMemoryRun, 1));
    EXPECT_FALSE(find(Step::kRound, 0, Side::kJudged));
    end(Step::kExtraRun, 1, kExtraPassed);
    EXPECT_FALSE(find(Step::kRound, 0, Side::kJudged)) << "nothing else is queued, but one slot is free";
    end(Step::kMemoryRun, 1, kMemoryClean);
    EXPECT_TRUE(find(Step::kRound, 0, Side::kJudged) || find(Step::kRound, 1, Side::kJudged));
    EXPECT_EQ(ownRunsRunning(), 1u) << "two slots: a pair";
}

TEST_F(PipelineTest, RoundsOfOneSubmissionNeverShareAnOwnRun) {
    begin(2, 8, 0);
    ownSolutionReady();
    for (size_t i = 0; i < 2; ++i) {
        toMemoryRun(i);
        end(Step::kMemoryRun, i, kMemoryClean);
    }
    // Submission 0 within the band: its rounds queue while 1's first round runs.
    end(Step::kRound, 0, plain(5000), Side::kOwn, false);
    end(Step::kRound, 0, passes(8000, estimatedStopMs()), Side::kJudged, false);
    ASSERT_TRUE(find(Step::kRound, 1, Side::kJudged));
    end(Step::kRound, 1, plain(5000), Side::kOwn, false);
    end(Step::kRound, 1, passes(8000, estimatedStopMs()), Side::kJudged);
    // Three rounds of each queued, on eight slots: one of each and an own
    // run, twice; never two of one submission beside one own run. The
    // third such group waits for its third slot.
    EXPECT_EQ(ownRunsRunning(), 2u);
    EXPECT_EQ(running.size(), 6u);
    end(Step::kRound, 0, passes(8000, estimatedStopMs()), Side::kJudged);
    EXPECT_EQ(ownRunsRunning(), 3u);
    EXPECT_EQ(running.size(), 8u);
}

// The extended checks ended by a stack overflow inside asignarPrev, after
// the guard's line naming the tree.
run::Child crashedInTheExtendedChecks() {
    run::Child child = killed(SIGSEGV, "Prueba: ...\n");
    child.err =
        "cadena izquierda de 10000 nodos: asignarPrev desbordo la pila (senal SIGSEGV): la recursion es demasiado "
        "profunda para este arbol, de 10000 niveles\n";
    return child;
}

/*
 * A measured grading's near submission whose checks ended as extra and
 * memory: a fault they find is its record, and it is never timed.
 */
struct UntimedCase {
    const char *name;
    run::Child extra;
    run::Child memory;
    verdicts::Verdict verdict;
    const char *caseTitle;
};

void PrintTo(const UntimedCase &c, std::ostream *os) { *os << c.name; }

class PipelineUntimedTest : public PipelineTest, public ::testing::WithParamInterface<UntimedCase> {};

TEST_P(PipelineUntimedTest, AFaultTheChecksFindBeforeTheFirstRoundEndsItUntimed) {
    const UntimedCase &c = GetParam();
    begin(1, 8, 0);
    ownSolutionReady();
    compiledAndListed(0);
    end(Step::kProbe, 0, probe(1000));
    end(Step::kExtraBuild, 0, kBuilt);
    end(Step::kExtraRun, 0, c.extra);
    EXPECT_TRUE(finished.empty()) << "its memory check has not ended";
    endMemoryCheck(0, c.memory);
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_EQ(record.verdict, c.verdict);
    EXPECT_EQ(record.caseTitle, c.caseTitle);
    EXPECT_FALSE(record.timeMs);
    EXPECT_FALSE(record.overheadPct);
    EXPECT_FALSE(record.stoppedEarly);
    EXPECT_TRUE(record.rounds.empty());
    EXPECT_TRUE(running.empty()) << "neither a first run nor a round";
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, PipelineUntimedTest,
    ::testing::Values(UntimedCase{"failing_the_extended_checks",
                                  exited(1, "Prueba: ...\n", "cadena izquierda de 257 nodos: ...\n"), kMemoryClean,
                                  verdicts::Verdict::kIncorrecta, "Pruebas extendidas"},
                      // A crash there is a crash, as in the judge's rounds: one class
                      // whichever of the two met it first.
                      UntimedCase{"crashing_in_the_extended_checks", crashedInTheExtendedChecks(), kMemoryClean,
                                  verdicts::Verdict::kErrorDeEjecucion, "Pruebas extendidas"},
                      UntimedCase{"with_a_memory_fault", kExtraPassed, kMemoryFault, verdicts::Verdict::kErrorDeMemoria,
                                  "Caso arbol nulo: debe continuar vacio"}),
    [](const ::testing::TestParamInfo<UntimedCase> &info) { return std::string(info.param.name); });

/*
 * A measured grading's first round, its two runs' benchmark times, and what
 * follows: below the band it is the verdict; within it or too slow it is
 * set aside and verdicts::kRounds rounds follow at once, whose middle round
 * decides.
 */
struct FirstRoundCase {
    const char *name;
    int32_t judgedMs, ownMs;
    bool stopped;   // the judged run stopped, too slow
    size_t afresh;  // rounds started after it
    size_t rounds;  // in the record at the end
    verdicts::Verdict verdict;
};

void PrintTo(const FirstRoundCase &c, std::ostream *os) { *os << c.name; }

class PipelineFirstRoundTest : public PipelineTest, public ::testing::WithParamInterface<FirstRoundCase> {};

TEST_P(PipelineFirstRoundTest, OnlyAFirstRoundAtOrAboveTheBandIsFollowedByRounds) {
    const FirstRoundCase &c = GetParam();
    begin(1, 2 * verdicts::kRounds, 0);
    ownSolutionReady();
    compiledAndListed(0);
    end(Step::kProbe, 0, probe(1000));
    end(Step::kExtraBuild, 0, exited(1, ""));
    endMemoryCheck(0);
    int32_t stopMs = estimatedStopMs();
    endRound(0, c.stopped ? tooSlow(c.judgedMs, 5000, stopMs) : passes(c.judgedMs, stopMs), plain(c.ownMs));
    ASSERT_EQ(roundsRunning(0), c.afresh);
    if (c.afresh > 0) {
        EXPECT_EQ(stopOf(Step::kRound, 0, Side::kJudged), verdicts::stopArgumentMs(c.ownMs))
            << "against twice the project's own run so far";
    }
    for (size_t round = 0; round < c.afresh; ++round) {
        endRound(0, c.stopped ? tooSlow(18100, 5000, 10000) : passes(c.judgedMs, 10000), plain(c.ownMs));
    }
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_EQ(record.verdict, c.verdict);
    EXPECT_EQ(record.rounds.size(), c.rounds);
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, PipelineFirstRoundTest,
    ::testing::Values(FirstRoundCase{"well_below_the_band", 5200, 5000, false, 0, 1, verdicts::Verdict::kCorrecta},
                      FirstRoundCase{"just_below_the_band", 6970, 5000, false, 0, 1, verdicts::Verdict::kCorrecta},
                      FirstRoundCase{"at_the_band", 7000, 5000, false, 3, 3, verdicts::Verdict::kCorrecta},
                      // Two of the three cut decide; the third is not taken.
                      FirstRoundCase{"too_slow", 9100, 5000, true, 3, 2, verdicts::Verdict::kDemasiadoLenta}),
    [](const ::testing::TestParamInfo<FirstRoundCase> &info) { return std::string(info.param.name); });

TEST_F(PipelineTest, ATimeLimitTooLowIsAnnouncedOnceTheFirstOwnRunEnds) {
    std::vector<std::string> announced;
    options.wallSeconds = 5;
    begin(2, 8, 0);
    options.announce = [&](const std::string &text) { announced.push_back(text); };
    ownSolutionReady();
    for (size_t i = 0; i < 2; ++i) {
        toMemoryRun(i);
        end(Step::kMemoryRun, i, kMemoryClean);
    }
    EXPECT_TRUE(announced.empty());
    endRound(0, passes(5200, estimatedStopMs()), plain(5000));
    endRound(1, passes(5200, estimatedStopMs()), plain(5000));
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].rfind("Advertencia: --limite-tiempo 5 s", 0), 0u) << announced[0];
}

/*
 * A far submission whose two rounds at once were too slow, and whose
 * extended checks, started with that verdict, ended as extra: failing them
 * is incorrecta, however slow it was.
 */
struct FarCase {
    const char *name;
    run::Child extra;
    verdicts::Verdict verdict;
};

void PrintTo(const FarCase &c, std::ostream *os) { *os << c.name; }

class PipelineFarTest : public PipelineTest, public ::testing::WithParamInterface<FarCase> {};

TEST_P(PipelineFarTest, AFarProbeGoesToTwoRoundsAtOnceThenItsChecksBeforeItIsKept) {
    const FarCase &c = GetParam();
    probed(4, probe(300));
    EXPECT_EQ(pipeline->stageOf(0), Stage::kFirstRound);
    EXPECT_FALSE(find(Step::kFirstRun, 0));
    EXPECT_FALSE(find(Step::kExtraBuild, 0));
    EXPECT_EQ(roundsRunning(0), 2u);
    EXPECT_EQ(stopOf(Step::kRound, 0, Side::kJudged), verdicts::stopArgumentMs(5000));
    endRound(0, tooSlow(18100, 5000, 10000), plain(5000), true);
    EXPECT_EQ(pipeline->stageOf(0), Stage::kRounds) << "one round that decides does not decide alone";
    endRound(0, tooSlow(18300, 5000, 10000), plain(5100), true);
    // Too slow: its extended checks and memory check start with the verdict.
    EXPECT_EQ(pipeline->stageOf(0), Stage::kAwaitingExtras);
    endMemoryCheck(0);
    end(Step::kExtraBuild, 0, kBuilt);
    EXPECT_TRUE(finished.empty()) << "kept before its extended checks ended";
    end(Step::kExtraRun, 0, c.extra);
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(record.verdict, c.verdict);
    EXPECT_EQ(record.caseTitle == verdicts::kExtraCase, c.verdict == verdicts::Verdict::kIncorrecta);
    ASSERT_EQ(record.rounds.size(), 2u);
    EXPECT_TRUE(record.rounds[0].stopped && record.rounds[1].stopped);
    EXPECT_EQ(record.overheadPct, harness::computeOverheadPct(18300, 5100)) << "the lower of the two";
    EXPECT_FALSE(record.firstOverheadPct);
    EXPECT_TRUE(record.stoppedEarly);
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_TRUE(running.empty());
}

TEST_F(PipelineTest, AFarProbesFirstRoundThatCrashesIsItsVerdictAndTheOtherRoundIsIgnored) {
    probed(4, probe(300));
    endRound(0, killed(SIGSEGV, judgeOut(3000, 0, 0)), plain(5000));
    EXPECT_EQ(pipeline->stageOf(0), Stage::kRoundsDecided);
    EXPECT_EQ(roundsRunning(0), 1u);
    endRound(0, tooSlow(18100, 5000, 10000), plain(5000));
    // A crash: its memory check starts with the verdict.
    endMemoryCheck(0);
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(record.verdict, verdicts::Verdict::kErrorDeEjecucion);
    EXPECT_TRUE(record.rounds.empty());
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_TRUE(running.empty());
}

TEST_F(PipelineTest, RoundsThatStopShortAreRunAgainHigherThenTheRestOfTheRounds) {
    probed(4, probe(1000));
    end(Step::kExtraBuild, 0, exited(1, "", "no compila con --extra"));
    endMemoryCheck(0);
    end(Step::kFirstRun, 0, tooSlow(9100, 6000, 5000));
    // A stopped first run: two rounds at once, against twice the reference.
    EXPECT_EQ(roundsRunning(0), 2u);
    EXPECT_EQ(stopOf(Step::kRound, 0, Side::kJudged), 10000);
    // Stopped, but below the threshold over the slow references beside them.
    endRound(0, tooSlow(18100, 5000, 10000), plain(10500));
    EXPECT_EQ(roundsRunning(0), 1u);
    endRound(0, tooSlow(18100, 5000, 10000), plain(10200), true);
    EXPECT_EQ(pipeline->stageOf(0), Stage::kRounds);
    EXPECT_EQ(roundsRunning(0), 1u);
    EXPECT_EQ(stopOf(Step::kRound, 0, Side::kJudged), 21000);
    endRound(0, passes(7000, 21000), plain(5000));
    // Measured at last, not decided: the rest of kRounds, against the
    // highest bound yet.
    EXPECT_EQ(roundsRunning(0), static_cast<size_t>(verdicts::kRounds - 2));
    EXPECT_EQ(stopOf(Step::kRound, 0, Side::kJudged), 21000);
    EXPECT_TRUE(finished.empty());
    endRound(0, passes(6600, 21000), plain(5100), true);
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(record.verdict, verdicts::Verdict::kCorrecta);
    EXPECT_EQ(record.rounds.size(), 4u);
    EXPECT_EQ(record.firstOverheadPct, harness::computeOverheadPct(9100, 5000));
    // The lower of the two measured rounds, its own two times.
    EXPECT_EQ(record.overheadPct, harness::computeOverheadPct(6600, 5100));
    EXPECT_EQ(record.verdictReferenceMs, 5100);
    EXPECT_EQ(finished, std::vector<size_t>{0});
}

/*
 * A submission whose single run passed the judge's checks and was not in
 * the band, whose extended checks ended as extra.
 */
struct ExtraVerdictCase {
    const char *name;
    run::Child extra;
    verdicts::Verdict verdict;
    const char *caseTitle;
    std::optional<double> growthExponent;
};

void PrintTo(const ExtraVerdictCase &c, std::ostream *os) { *os << c.name; }

class PipelineExtraTest : public PipelineTest, public ::testing::WithParamInterface<ExtraVerdictCase> {};

TEST_P(PipelineExtraTest, APassedJudgeWaitsForTheExtendedChecksAndFailingThemIsIncorrecta) {
    const ExtraVerdictCase &c = GetParam();
    probed(4, probe(1000));
    end(Step::kExtraBuild, 0, kBuilt);
    end(Step::kFirstRun, 0, passes(4500, 5000));
    EXPECT_EQ(pipeline->stageOf(0), Stage::kAwaitingExtras);
    endMemoryCheck(0);
    end(Step::kExtraRun, 0, c.extra);
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_EQ(record.verdict, c.verdict);
    EXPECT_EQ(record.caseTitle, c.caseTitle);
    EXPECT_EQ(record.growthExponent, c.growthExponent);
    EXPECT_EQ(record.extraVerdict, verdicts::classifyExtra(c.extra).verdict);
}

const run::Child kExtraFailed = exited(1, "Prueba: ...\n", "cadena izquierda de 257 nodos: ...\n");
const run::Child kExtraQuadratic = exited(0, profile(9.50, 2.01));

INSTANTIATE_TEST_SUITE_P(Pipeline, PipelineFarTest,
                         ::testing::Values(FarCase{"failing_them", kExtraFailed, verdicts::Verdict::kIncorrecta},
                                           FarCase{"passing_them", kExtraQuadratic,
                                                   verdicts::Verdict::kDemasiadoLenta}),
                         [](const ::testing::TestParamInfo<FarCase> &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Pipeline, PipelineExtraTest,
    ::testing::Values(ExtraVerdictCase{"correct_failing_them", kExtraFailed, verdicts::Verdict::kIncorrecta,
                                       "Pruebas extendidas", std::nullopt},
                      ExtraVerdictCase{"correct_passing_them", kExtraQuadratic, verdicts::Verdict::kCorrecta, "",
                                       2.01}),
    [](const ::testing::TestParamInfo<ExtraVerdictCase> &info) { return std::string(info.param.name); });

/*
 * A submission whose single run's verdict rests on its time (too slow and
 * stopped, or passed within the band), and whose checks, still running
 * when that run ends, end as extra and memory: a fault they find is its
 * verdict whatever its time, with no round; else its first rounds follow
 * (two for a run that stopped, which decide when both are cut; one for a
 * run that passed within the band).
 */
struct TimedCase {
    const char *name;
    run::Child firstRun;
    run::Child extra;
    run::Child memory;
    verdicts::Verdict verdict;
    const char *caseTitle;
    std::optional<double> growthExponent;
};

void PrintTo(const TimedCase &c, std::ostream *os) { *os << c.name; }

class PipelineTimedTest : public PipelineTest, public ::testing::WithParamInterface<TimedCase> {};

TEST_P(PipelineTimedTest, AVerdictOnItsTimeWaitsForItsChecksAndAFaultTheyFindEndsItUntimed) {
    const TimedCase &c = GetParam();
    probed(4, probe(1000));
    end(Step::kExtraBuild, 0, kBuilt);
    end(Step::kFirstRun, 0, c.firstRun);
    EXPECT_EQ(pipeline->stageOf(0), Stage::kAwaitingChecks);
    EXPECT_EQ(roundsRunning(0), 0u);
    end(Step::kExtraRun, 0, c.extra);
    endMemoryCheck(0, c.memory);
    size_t rounds = c.verdict == verdicts::Verdict::kDemasiadoLenta ? 2u
                    : c.verdict == verdicts::Verdict::kCorrecta     ? 1u
                                                                    : 0u;
    EXPECT_EQ(roundsRunning(0), rounds);
    for (size_t round = 0; round < rounds; ++round) {
        if (c.verdict == verdicts::Verdict::kDemasiadoLenta) endRound(0, tooSlow(18100, 5000, 10000), plain(5000));
        if (c.verdict == verdicts::Verdict::kCorrecta) endRound(0, passes(5000, 10000), plain(5000));
    }
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_EQ(record.verdict, c.verdict);
    EXPECT_EQ(record.caseTitle, c.caseTitle);
    EXPECT_EQ(record.growthExponent, c.growthExponent);
    EXPECT_EQ(record.rounds.size(), rounds);
    EXPECT_TRUE(running.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, PipelineTimedTest,
    ::testing::Values(TimedCase{"too_slow_failing_extended_checks", tooSlow(9100, 6000, 5000), kExtraFailed,
                                kMemoryClean, verdicts::Verdict::kIncorrecta, "Pruebas extendidas", std::nullopt},
                      TimedCase{"within_the_band_failing_extended_checks", passes(6000, 5000), kExtraFailed,
                                kMemoryClean, verdicts::Verdict::kIncorrecta, "Pruebas extendidas", std::nullopt},
                      TimedCase{"within_the_band_with_a_memory_fault", passes(6000, 5000), kExtraQuadratic,
                                kMemoryFault, verdicts::Verdict::kErrorDeMemoria,
                                "Caso arbol nulo: debe continuar vacio", std::nullopt},
                      TimedCase{"too_slow_passing_them", tooSlow(9100, 6000, 5000), kExtraQuadratic, kMemoryClean,
                                verdicts::Verdict::kDemasiadoLenta, "Benchmark de asignarPrev", 2.01},
                      TimedCase{"within_the_band_passing_them", passes(6000, 5000), kExtraQuadratic, kMemoryClean,
                                verdicts::Verdict::kCorrecta, "", 2.01}),
    [](const ::testing::TestParamInfo<TimedCase> &info) { return std::string(info.param.name); });

/*
 * A submission whose checks ended clean and whose single run passed within
 * the band, against the given reference of 5000 ms: one confirming round,
 * which ends its rounds when it passes below the band; else it is set aside
 * and verdicts::kRounds rounds follow at once, whose middle round decides.
 */
struct ConfirmCase {
    const char *name;
    int32_t judgedMs, ownMs;  // the confirming round's two benchmark times
    size_t rounds;            // in the record at the end
    int64_t overheadPct;      // the record's, from its rounds
};

void PrintTo(const ConfirmCase &c, std::ostream *os) { *os << c.name; }

class PipelineConfirmTest : public PipelineTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(PipelineConfirmTest, ASingleRunWithinTheBandGetsOneRoundFirst) {
    const ConfirmCase &c = GetParam();
    probed(2 * verdicts::kRounds, probe(1000));
    end(Step::kExtraBuild, 0, exited(1, ""));
    endMemoryCheck(0);
    end(Step::kFirstRun, 0, passes(6000, 5000));
    EXPECT_EQ(roundsRunning(0), 1u);
    EXPECT_EQ(stopOf(Step::kRound, 0, Side::kJudged), verdicts::stopArgumentMs(5000));
    endRound(0, passes(c.judgedMs, 10000), plain(c.ownMs));
    size_t afresh = c.rounds == 1 ? 0 : c.rounds;
    EXPECT_EQ(roundsRunning(0), afresh);
    for (size_t round = 0; round < afresh; ++round) endRound(0, passes(5600, 10000), plain(5000));
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_EQ(record.verdict, verdicts::Verdict::kCorrecta);
    EXPECT_EQ(record.rounds.size(), c.rounds);
    EXPECT_EQ(record.overheadPct, c.overheadPct);
    EXPECT_EQ(record.firstOverheadPct, harness::computeOverheadPct(6000, 5000));
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, PipelineConfirmTest,
    ::testing::Values(ConfirmCase{"below_the_band_beside_the_reference", 5300, 5000, 1, 6},
                      ConfirmCase{"within_the_band_again", 7000, 4500, static_cast<size_t>(verdicts::kRounds), 12}),
    [](const ::testing::TestParamInfo<ConfirmCase> &info) { return std::string(info.param.name); });

struct FailedRoundCase {
    const char *name;
    run::Child judged;
    verdicts::Verdict verdict;
};

void PrintTo(const FailedRoundCase &c, std::ostream *os) { *os << c.name; }

class PipelineFailedRoundTest : public PipelineTest, public ::testing::WithParamInterface<FailedRoundCase> {};

TEST_P(PipelineFailedRoundTest, EndsTheRoundsWithItsClassAndSkipsThoseQueued) {
    probed(2, probe(1000));
    // Checks that cannot be built find nothing: the class stands.
    end(Step::kExtraBuild, 0, exited(1, ""));
    // Too slow, not stopped: three rounds, once the memory check ended,
    // which wait for two free slots.
    end(Step::kFirstRun, 0, tooSlow(9100, 0, 5000));
    EXPECT_EQ(roundsRunning(0), 0u);
    end(Step::kMemoryBuild, 0, exited(1, ""));
    EXPECT_EQ(roundsRunning(0), 1u);
    endRound(0, GetParam().judged, plain(5000));
    const reports::GradeRecord &record = report.submissions[0];
    EXPECT_EQ(record.verdict, GetParam().verdict);
    EXPECT_TRUE(record.rounds.empty());
    EXPECT_EQ(pipeline->stageOf(0), Stage::kFinished);
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_TRUE(running.empty()) << "the two rounds still queued are not run";
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, PipelineFailedRoundTest,
    ::testing::Values(FailedRoundCase{"crashes", killed(SIGSEGV, judgeOut(3000, 0, 0)),
                                      verdicts::Verdict::kErrorDeEjecucion},
                      FailedRoundCase{"fails_a_check", failsCheck(), verdicts::Verdict::kIncorrecta},
                      FailedRoundCase{"past_its_time", killed(SIGKILL, judgeOut(3000, 0, 0), "tiempo_cpu"),
                                      verdicts::Verdict::kLimiteExcedido}),
    [](const ::testing::TestParamInfo<FailedRoundCase> &info) { return std::string(info.param.name); });

/*
 * Extended checks of a submission whose first run failed: on one slot the
 * first run goes before them, still queued; on two, their build goes
 * beside it, then their run.
 */
struct DroppedCase {
    const char *name;
    int slots;
    bool extraRunning;
};

void PrintTo(const DroppedCase &c, std::ostream *os) { *os << c.name; }

class PipelineDroppedTest : public PipelineTest, public ::testing::WithParamInterface<DroppedCase> {};

TEST_P(PipelineDroppedTest, TheExtendedChecksOfASubmissionThatFailedAreDropped) {
    probed(GetParam().slots, probe(1000));
    if (GetParam().extraRunning) end(Step::kExtraBuild, 0, kBuilt);
    end(Step::kFirstRun, 0, killed(SIGKILL, judgeOut(3000, 0, 0), "tiempo_cpu"));
    EXPECT_EQ(report.submissions[0].verdict, verdicts::Verdict::kLimiteExcedido);
    EXPECT_EQ(finished, std::vector<size_t>{0});
    EXPECT_EQ(static_cast<bool>(find(Step::kExtraRun, 0)), GetParam().extraRunning);
    if (GetParam().extraRunning) {
        run::Child extra = killed(SIGKILL, "");
        pipeline->tick({{*find(Step::kExtraRun, 0), &extra}});
        end(Step::kExtraRun, 0, extra);
    }
    EXPECT_TRUE(running.empty());
    EXPECT_FALSE(report.submissions[0].extraVerdict);
    EXPECT_EQ(finished, std::vector<size_t>{0});
}

INSTANTIATE_TEST_SUITE_P(Pipeline, PipelineDroppedTest,
                         ::testing::Values(DroppedCase{"queued_on_one_slot", 1, false},
                                           DroppedCase{"running_on_two_slots", 2, true}),
                         [](const ::testing::TestParamInfo<DroppedCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
