// The reports of a grading run: a table for the terminal, and JSON, CSV and
// JUnit files for course tools and CI servers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rounds.h"

namespace grading {

/*
 * One submission's line in every report. Texts left empty and figures left
 * unset are written as null (JSON) or as an empty field (CSV).
 */
struct GradeRecord {
    std::string name;                   // file name or path below the folder
    std::string verdict;                // the verdict class
    std::optional<int64_t> overheadPct; // the judge's overhead
    std::optional<int64_t> timeMs;      // the judge's benchmark time
    std::optional<int64_t> cpuMs;       // user CPU time measured by the grader
    std::optional<int64_t> wallMs;      // elapsed time of the judge run
    std::optional<int64_t> status;      // exit status
    std::optional<int64_t> signal;      // the signal that ended the run
    std::string limit;                  // the grader's limit that fired
    std::string caseTitle;              // last title line the judge printed
    std::string diagnostic;             // the judge's line or the grader's
    int64_t extraLines = 0;             // lines the solution printed itself
    std::vector<std::string> warnings;  // e.g. a symbol of the C library defined
    std::string compileLog;             // the compiler's whole output
    std::string extraVerdict;           // the extended checks', where they ran
    std::string extraDiagnostic;        // their line when they failed
    std::optional<double> linkRatio;    // their profile's ratio to the reference
    std::optional<double> growthExponent;  // and its growth exponent
    std::vector<std::string> extraOutput;  // the first lines the solution printed
    std::vector<std::string> extraStderr;  // the first lines it wrote on standard error
    int32_t referenceMs = 0;            // the reference it was judged against
    std::string machine;                // the machine it was judged on
    // How its time was judged (JSON names in quotes): the rounds side by
    // side where its single run's verdict rested on its time.
    std::vector<outside::Round> rounds;       // "rounds": each round's two times
    bool stoppedEarly = false;                // "stopped_early": overheadPct is a lower bound
    int32_t verdictReferenceMs = 0;           // "verdict_reference_ms": what its time was compared with
    std::optional<int64_t> firstOverheadPct;  // "first_overhead_pct": its single run's, before rounds
    std::string judgedAt;                     // "judged_at": when, in UTC (ISO 8601)
};

/*
 * A whole grading run, or several merged: the records sorted by name. Each
 * record keeps the reference and the machine it was judged with; referenceMs
 * is theirs when all share one, and 0 otherwise.
 */
struct GradeReport {
    int32_t referenceMs = 0;  // the reference of every record, or 0
    int referenceRuns = 0;    // "reference_runs": of whose median referenceMs is, 0 when given
    int jobs = 1;             // judges run at once
    std::string judgeBuild;   // what the verdicts depend on (flags, judge code)
    std::vector<GradeRecord> submissions;
};

// The verdict classes, in the order the counts are printed.
extern const char *const kVerdicts[9];

// Returns the report as the JSON object documented in the README.
std::string toJson(const GradeReport &report);

// Returns the report that toJson wrote; throws std::runtime_error (naming
// what is wrong) for anything else.
GradeReport fromJson(const std::string &text);

// Returns reports joined into one, sorted by name; throws std::runtime_error
// when they come from different judge builds or share a submission.
GradeReport mergeReports(const std::vector<GradeReport> &reports);

// Returns the reference that every record with one shares, or 0.
int32_t commonReference(const std::vector<GradeRecord> &records);

// Returns the report as CSV: a header, then one row per submission.
std::string toCsv(const GradeReport &report);

// Returns the report as a JUnit XML document: one test case per submission,
// failed for every verdict but correcta.
std::string toJunit(const GradeReport &report);

// Returns a record's overhead as shown, ">= N %" when it is a lower bound
// (the run stopped early); the record has one.
std::string overheadText(const GradeRecord &record);

// Returns the terminal table: one row per submission, then a count per class.
std::string toTable(const GradeReport &report);

// Returns the whole content of the file at path, or "" when it cannot be read.
std::string readWhole(const std::string &path);

// Writes content to path whole or not at all, through a temporary file in
// the same folder renamed over it; returns false (errno set) on failure.
bool writeWhole(const std::string &path, const std::string &content);

}  // namespace grading
