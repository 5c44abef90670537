// The reports of a grading run: a table for the terminal, and JSON, CSV and
// JUnit files for course tools and CI servers.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "verdicts/rounds.h"

namespace grading {

/*
 * One submission's line in every report. Texts left empty and figures left
 * unset are written as null (JSON) or as an empty field (CSV).
 */
struct GradeRecord {
    std::string name;                      // file name or path below the folder
    std::string verdict;                   // the verdict class
    std::optional<int64_t> overheadPct;    // the judge's overhead
    std::optional<int64_t> timeMs;         // the judge's benchmark time
    std::optional<int64_t> cpuMs;          // user CPU time measured by the grader
    std::optional<int64_t> wallMs;         // elapsed time of the judge run
    std::optional<int64_t> status;         // exit status
    std::optional<int64_t> signal;         // the signal that ended the run
    std::string limit;                     // the grader's limit that fired
    std::string caseTitle;                 // last title line the judge printed
    std::string diagnostic;                // the judge's line or the grader's
    int64_t extraLines = 0;                // lines the solution printed itself
    std::vector<std::string> warnings;     // e.g. a symbol of the C library defined
    std::string compileLog;                // the compiler's whole output
    std::string extraVerdict;              // the extended checks', where they ran
    std::string extraDiagnostic;           // their line when they failed
    std::optional<double> linkRatio;       // their profile's ratio to the reference
    std::optional<double> growthExponent;  // and its growth exponent
    std::vector<std::string> extraOutput;  // the first lines the solution printed
    std::vector<std::string> extraStderr;  // the first lines it wrote on standard error
    int32_t referenceMs = 0;               // the reference it was judged against
    std::string machine;                   // the machine it was judged on
    // Who it is and what it is worth: filled from the name and the policy,
    // never judged, so reports without them read back with them empty.
    std::string student;         // as the platform's export names them
    std::string studentId;       // the platform's id of the student
    std::optional<double> mark;  // none where a person must look
    double maxMark = 0;          // the policy's highest mark, 0 unmarked
    std::string markNote;        // why a person must look, or ""
    // How its time was judged (JSON names in quotes): the rounds side by
    // side where its single run's verdict rested on its time.
    std::vector<verdicts::Round> rounds;      // "rounds": each round's two times
    bool stoppedEarly = false;                // "stopped_early": overheadPct is a lower bound
    int32_t verdictReferenceMs = 0;           // "verdict_reference_ms": what its time was compared with
    std::optional<int64_t> firstOverheadPct;  // "first_overhead_pct": its single run's, before rounds
    std::string judgedAt;                     // "judged_at": when, in UTC (ISO 8601)
};

/*
 * A whole grading run, or several merged: the records sorted by name. Each
 * record keeps the reference and the machine it was judged with; referenceMs
 * is theirs when all share one, and 0 otherwise.
 *
 * A grading is one judgeBuild over one folder (listing), in shardCount
 * shares. A run of --shard I/N holds shards {I} of N, a run without it {1}
 * of 1, a merge the union of its parts' (ascending, each once); partial is
 * set when a share of 1..shardCount is missing, which only merge --parcial
 * allows.
 */
struct GradeReport {
    int32_t referenceMs = 0;  // the reference of every record, or 0
    int referenceRuns = 0;    // "reference_runs": of whose median referenceMs is, 0 when given
    int jobs = 1;             // judges run at once
    std::string judgeBuild;   // what the verdicts depend on (flags, judge code, rules)
    bool isolated = true;     // every submission ran in the sandbox
    // When and where it was graded: JSON graded_at (UTC, as utcTimestamp
    // writes it) and host (the host name; a merge lists its shards' hosts).
    // A report from before these fields reads with them empty.
    std::string gradedAt;
    std::string host;
    // The grading and its shares: JSON "listing", "shards" {"count", "held"}, "partial".
    std::string listing;            // hash of the whole folder's submissions
    int shardCount = 1;             // N of --shard I/N
    std::vector<int> shards = {1};  // the shares held
    bool partial = false;           // merged with shares missing
    std::vector<GradeRecord> submissions;
};

// The verdict classes, in the order the counts are printed.
extern const char *const kVerdicts[9];

// Returns the report as the JSON object documented in the README.
std::string toJson(const GradeReport &report);

// Returns the report that toJson wrote; throws std::runtime_error (naming
// what is wrong) for anything else.
GradeReport fromJson(const std::string &text);

// Returns reports joined into one, sorted by name; throws std::runtime_error,
// with one line naming what is wrong, when they come from different builds,
// folders or divisions into shares, when they hold a share or a submission
// twice, or, unless partial is true, when a share is missing.
GradeReport mergeReports(const std::vector<GradeReport> &reports, bool partial = false);

// Returns the shares of 1..report.shardCount that report lacks.
std::vector<int> missingShards(const GradeReport &report);

// Returns shares as the text "2/4, 3/4".
std::string shardNames(const std::vector<int> &shards, int count);

// Returns what the table says of records judged against several references
// (their range, and that each verdict is relative to its machine), or of
// records judged against none.
std::string referenceSpread(const std::vector<GradeRecord> &records);

// Returns the reference that every record with one shares, or 0.
int32_t commonReference(const std::vector<GradeRecord> &records);

// The line that every report holds when the submissions ran unsandboxed.
extern const char kUnisolatedNote[];

// Returns the length of the character at text[i] when it is printable ASCII
// or a valid UTF-8 sequence of a printable character (not C1, a surrogate,
// a non-character or an overlong form), or 0.
size_t printableSequence(const std::string &text, size_t i);

// Returns text fit for a terminal and every text report: control
// characters (C0, DEL and C1), backslashes and bytes that are not UTF-8 as
// escapes (\n, \t, \r, \\, \xNN); the rest of UTF-8 as it is.
std::string printable(const std::string &text);

// Returns text as printable does, but for its line feeds, which stay: a
// block of lines shown as it is.
std::string printableLines(const std::string &text);

// Returns value as one CSV field: printable, behind a ' when it begins with
// =, +, -, @, a tab or a carriage return (which a spreadsheet would take for
// a formula), and quoted when it holds a comma or a quote or was disarmed.
std::string csvField(const std::string &value);

// Returns a text of the grader's own, whose line feeds stay (a feedback
// comment), as one CSV field, disarmed and quoted as csvField does.
std::string csvText(const std::string &text);

// What a record keeps of the texts of one submission, so that a class of
// 500 stays a few MB in every report: each line of its own output on either stream, its
// diagnostics, its case and each warning up to kTextBytes, at most kWarnings
// warnings, and kCompileLogBytes of the compiler's output, each counted as
// printable shows it. A cut text ends with "...".
constexpr size_t kTextBytes = 160;
constexpr size_t kWarnings = 10;
constexpr size_t kCompileLogBytes = 2048;

// Cuts the texts of record to the caps above.
void capRecord(GradeRecord &record);

// Returns the report as CSV: a header, then one row per submission.
std::string toCsv(const GradeReport &report);

// Returns the report as a JUnit XML document: two test cases per submission,
// the judge's (failed for every verdict but correcta, the mark in its
// output) and the extended checks' (failed for incorrecta, skipped where they
// did not run).
std::string toJunit(const GradeReport &report);

// Returns a record's overhead as shown, ">= N %" when it is a lower bound
// (the run stopped early); the record has one.
std::string overheadText(const GradeRecord &record);

// Returns the terminal table: one row per submission, then a count per class.
std::string toTable(const GradeReport &report);

// Returns a compiler's log with its paths relative to the solution file,
// which lies in folder: that folder dropped from every path, "./" dropped
// before a name, and every other absolute path (the grader's build and
// temporary folders, headers, archives) cut to its last component.
std::string relativeCompileLog(const std::string &log, const std::string &folder);

// Returns the time as graded_at holds it: UTC, as in 2026-12-22T21:05:09Z.
std::string utcTimestamp(std::time_t time);

// Returns this machine's host name, or "" when it has none.
std::string hostName();

}  // namespace grading
