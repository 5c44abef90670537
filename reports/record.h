// What a grading run records of each submission and of the whole class, the
// one table of a record's fields, and the JSON report written from it and
// read back.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "similarity/compare.h"
#include "verdicts/classes.h"
#include "verdicts/classify.h"
#include "verdicts/rounds.h"

namespace reports {

/*
 * One submission's line in every report: the outcome of its judge run (the
 * class, the judge's figures and texts, the solution's own lines), and what
 * the grader adds. Texts left empty and figures left unset are written as
 * null (JSON) or as an empty field (CSV).
 */
struct GradeRecord : verdicts::Outcome {
    std::string name;                               // file name or path below the folder
    std::optional<int64_t> cpuMs;                   // user CPU time measured by the grader
    std::optional<int64_t> wallMs;                  // elapsed time of the judge run
    std::optional<int64_t> status;                  // exit status
    std::optional<int64_t> signal;                  // the signal that ended the run
    std::vector<std::string> warnings;              // e.g. a symbol of the C library defined
    std::string compileLog;                         // the compiler's whole output
    std::optional<verdicts::Verdict> extraVerdict;  // the extended checks', where they ran
    std::string extraDiagnostic;                    // their line when they failed
    std::optional<double> linkRatio;                // their profile's ratio to the reference
    std::optional<double> growthExponent;           // and its growth exponent
    int32_t referenceMs = 0;                        // the class's reference it was judged against, or 0
    std::string machine;                            // the machine it was judged on
    // Who it is and what it is worth: filled from the name and the policy,
    // never judged, so reports without them read back with them empty.
    std::string student;         // as the platform's export names them
    std::string studentId;       // the platform's id of the student
    std::optional<double> mark;  // none where a person must look
    double maxMark = 0;          // the policy's highest mark, 0 unmarked
    std::string markNote;        // why a person must look, or ""
    // How its time was judged (JSON names in quotes): the rounds side by
    // side with the project's own, where it was timed beside it or its
    // single run's verdict rested on its time.
    std::vector<verdicts::Round> rounds;      // "rounds": each round's two times
    bool stoppedEarly = false;                // "stopped_early": overheadPct is a lower bound
    int32_t verdictReferenceMs = 0;           // "verdict_reference_ms": what its time was compared with
    std::optional<int64_t> firstOverheadPct;  // "first_overhead_pct": its single run's, before rounds
    std::string judgedAt;                     // "judged_at": when, in UTC (ISO 8601)
    // What of its folder was not graded, never judged: the files beside its
    // solution ("file: why"), or, with no solution chosen, the files of
    // which a person chooses it.
    std::vector<std::string> ungradedFiles;       // "ungraded_files"
    std::vector<std::string> solutionCandidates;  // "solution_candidates"
    // When it came in, never judged: the platform's time as it wrote it
    // (Moodle's worksheet), whether it was late (past the policy's
    // deadline, or as Canvas says), by how much where that is known, and
    // the points it lost for it.
    std::string submittedAt;             // "submitted_at"
    bool late = false;                   // "late"
    std::optional<int64_t> lateSeconds;  // "late_seconds"
    std::optional<double> latePenalty;   // "late_penalty"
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
    int referenceRuns = 0;    // "reference_runs": of whose median referenceMs is; 0 when given or none
    int jobs = 1;             // judges run at once
    std::string judgeBuild;   // what the verdicts depend on (flags, judge code, rules)
    bool isolated = true;     // every submission ran in the sandbox
    // "limited_by": how each sandbox was bounded, "cgroup_v2" or "cgroup_v1"
    // (memory, processes and CPU for the whole sandbox) or "proceso" (each
    // process alone); "" in a report from before it was recorded.
    std::string limitedBy;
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
    // "similarity": which submissions look copied, where it was asked for;
    // it never reaches a student's feedback, and decides no mark.
    std::optional<similarity::Comparison> similarity;
};

// The kinds of a record's fields: each names its member and says how the
// JSON writes it and reads it back.
namespace field {
struct Word {  // a string, written even when empty
    std::string GradeRecord::*member;
};
struct Class {  // a verdict class, by its name
    verdicts::Verdict GradeRecord::*member;
};
struct MaybeClass {  // a verdict class by its name, or null
    std::optional<verdicts::Verdict> GradeRecord::*member;
};
struct Text {  // a string, null when empty
    std::string GradeRecord::*member;
};
struct Count {  // an integer, or null
    std::optional<int64_t> GradeRecord::*member;
};
struct Whole {  // an integer
    int64_t GradeRecord::*member;
};
struct Ratio {  // a number, or null
    std::optional<double> GradeRecord::*member;
};
struct Mark {  // a mark: as Ratio, and shown as marks are
    std::optional<double> GradeRecord::*member;
};
struct Points {  // a number, 0 for none; null reads as 0
    double GradeRecord::*member;
};
struct Lines {  // a list of strings
    std::vector<std::string> GradeRecord::*member;
};
struct Ms {  // a time in ms, null for 0 (none)
    int32_t GradeRecord::*member;
};
struct Flag {  // true or false
    bool GradeRecord::*member;
};
struct Rounds {  // a list of {"reference_ms", "time_ms", "stopped_early"}
    std::vector<verdicts::Round> GradeRecord::*member;
};
using Kind = std::variant<Word, Class, MaybeClass, Text, Count, Whole, Ratio, Mark, Points, Lines, Ms, Flag, Rounds>;
}  // namespace field

// What a field's flags say: older reports may lack it, and the CSV has a
// column for it.
constexpr unsigned kMayLack = 1;
constexpr unsigned kInCsv = 2;

/*
 * One field of a record as every report names it. A field that older
 * reports lack (kMayLack) reads as GradeRecord's default for its member;
 * every other field must be there. The CSV's columns are the kInCsv fields,
 * in the table's order, under the same names.
 */
struct RecordField {
    const char *name;  // the JSON key and the CSV column
    field::Kind kind;  // the member and how it is written
    unsigned flags;    // kMayLack, kInCsv
};

// Every field of a record, in one order, which the CSV's columns keep.
extern const std::vector<RecordField> kRecordFields;

// The line that every report holds when the submissions ran unsandboxed.
extern const char kUnisolatedNote[];

// The line that every report holds when the sandboxes were limited per
// process: shown where limitedPerProcess says.
extern const char kPerProcessNote[];

// Returns whether report's submissions ran in sandboxes limited per process
// alone, with no cgroup of their own.
bool limitedPerProcess(const GradeReport &report);

// Returns the reference that record's time was compared with: its verdict's
// own (the middle round's, or what its single run was judged against), else
// the class's (older reports); 0 for none.
int32_t comparedWithMs(const GradeRecord &record);

// What a record keeps of the texts of one submission, so that a class of
// 500 stays a few MB in every report: each line of its own output on either
// stream, its case and each warning up to kTextBytes, its diagnostics up to
// kDiagnosticBytes (the extended checks' longest line, of the tree, the node,
// what it found and what it expected, is some 200), at most kWarnings
// warnings, and kCompileLogBytes of the compiler's output, each counted as
// printable shows it. A cut text ends with "...".
constexpr size_t kTextBytes = 160;
constexpr size_t kDiagnosticBytes = 256;
constexpr size_t kWarnings = 10;
constexpr size_t kCompileLogBytes = 2048;

// Cuts the texts of record to the caps above.
void capRecord(GradeRecord &record);

// Returns the report as the JSON object documented in the README.
std::string toJson(const GradeReport &report);

// Returns the report that toJson wrote; throws std::runtime_error (naming
// what is wrong) for anything else.
GradeReport fromJson(const std::string &text);

// Returns the time as graded_at holds it: UTC, as in 2026-12-22T21:05:09Z.
std::string utcTimestamp(std::time_t time);

// Returns this machine's host name, or "" when it has none.
std::string hostName();

}  // namespace reports
