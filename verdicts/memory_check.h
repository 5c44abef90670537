// What a memory-checked run (asignarprev-memory, under AddressSanitizer,
// UndefinedBehaviorSanitizer and LeakSanitizer) found, read from its
// standard error: the kind of fault and the solution's line at fault.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/process.h"
#include "verdicts/classify.h"

namespace verdicts {

// The status with which the sanitizers end a run at their first report.
constexpr int kMemoryReportStatus = 66;

/*
 * One fault that the sanitizers reported. kind is plain Spanish for the
 * student (UndefinedBehaviorSanitizer's own words for undefined behaviour);
 * location is the file:line of the first frame in the solution's own file,
 * or "" when no frame of the report's first stack is the solution's;
 * caseTitle is the run's last title before it (the judge's, one of the
 * memory-checked program's own trees, or kExtraCase), or ""; tree is the
 * tree being linked in it (of the size sweep or the extended checks), or "".
 */
struct MemoryFinding {
    std::string kind;
    std::string location;
    std::string caseTitle = {};
    std::string tree = {};
};

// Gives finding the place where out, a memory-checked run's standard
// output, ended: its last title and, after it, the last tree it named.
void placeFinding(const std::string &out, MemoryFinding &finding);

// Returns the environment of a memory-checked run: the first report ends it
// with kMemoryReportStatus and symbolized frames, leaks are reported, and
// its allocator, not an address-space limit, keeps it under 2 GiB.
std::vector<std::string> memoryEnvironment();

// Returns the limits of a memory-checked run: those of a judge run against
// refMs (judgeLimits), but no address-space limit (see memoryEnvironment)
// and a 256 MiB stack, which a right solution's deep recursion needs with
// the sanitizers' larger frames; 1 GiB for a sandbox's whole cgroup.
run::Limits memoryLimits(int32_t refMs);

// Returns the job of a memory-checked run of program (asignarprev-memory)
// against refMs, isolated as isolation says.
run::Job memoryJob(const std::string &program, int32_t refMs, run::Isolation isolation);

// Returns the fault that a sanitizer's report on err names, blaming the
// first frame in solutionFile (the solution's file name, as compiled); none
// when err holds no report, a report that is not a memory fault (a crash,
// a limit) or only leaks allocated without a frame of the solution.
std::optional<MemoryFinding> readMemoryReport(const std::string &err, const std::string &solutionFile);

// Returns the fault that a finished memory-checked run found: none unless it
// ended with kMemoryReportStatus; the report is read from the program's own
// standard error (a checked run's ownErr), the place from the checker's
// titles.
std::optional<MemoryFinding> memoryFindingOf(const run::Child &run, const std::string &solutionFile);

/*
 * What a finished memory-checked run says. clean only when the checker saw
 * every call in order and the program then ended with status 0, the status
 * its sanitizers leave when they found nothing (the checker's clean line,
 * kMemoryCleanText, alone says so: the program's own output never does);
 * otherwise the fault that the sanitizers' report names, or, where there
 * is none, failed: the class of a run that fell short (shortRunOutcome),
 * in the run's last case.
 */
struct MemoryCheck {
    bool clean = false;
    std::optional<MemoryFinding> finding;
    Outcome failed;
};

// Returns what the finished memory-checked run says of the solution whose
// file name, as compiled, is solutionFile.
MemoryCheck memoryCheckOf(const run::Child &run, const std::string &solutionFile);

// Applies check's finding to outcome: it makes a class that it applies to
// (memoryCheckApplies) error_de_memoria; any other class stands. First,
// before any other check has its say.
void applyMemoryFinding(Outcome &outcome, const MemoryCheck &check);

// Applies a check that is neither clean nor names a fault: its own class
// (check.failed) in place of correcta, which no clean run stands for; any
// other class stands. Last, once every other check has had its say, so
// that a check that fails in both runs keeps the extended checks' words.
void applyMemoryFailure(Outcome &outcome, const MemoryCheck &check);

// Returns whether a memory-checked run may change outcome's class: it passed
// its checks, crashed, or is sospechosa for its times alone (what its object
// calls or defines keeps it sospechosa whatever the run finds).
bool memoryCheckApplies(const Outcome &outcome);

// Makes outcome error_de_memoria, with finding's diagnostic and case.
void takeMemoryFinding(Outcome &outcome, const MemoryFinding &finding);

// Returns the diagnostic of finding: its kind, then " en " and its location
// when it has one, then the tree where it has one ("... (arbol: T)").
std::string memoryDiagnostic(const MemoryFinding &finding);

}  // namespace verdicts
