// Grading a folder: every submission compiled, probed, judged in isolation
// with limits, and given its verdict against a reference measured beside its
// runs, or, where that verdict rests on its time, from rounds side by side
// with the project's own solution; all of it in one queue.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "reports/record.h"
#include "run/sandbox.h"

namespace grading {

/*
 * What a grading run is told. kit is the build script of the judge's build;
 * wallSeconds 0 derives the time limit from the reference.
 */
struct GradeOptions {
    std::string dir;                                       // the folder of submissions
    std::string kit;                                       // asignarprev-build-judge of this build
    std::string ownSolution;                               // the project's own solution file
    int jobs = 1;                                          // judges and compiles run at once
    std::optional<int32_t> refMs;                          // a given reference, instead of measuring
    int64_t wallSeconds = 0;                               // a judge run's time limit (--limite-tiempo), or 0
    int shardIndex = 1, shardCount = 1;                    // grade only the shardIndex-th of shardCount
    std::string cacheDir;                                  // where results are kept, or "" for none
    bool fresh = false;                                    // ignore the results kept (--de-nuevo)
    run::Isolation isolation = run::Isolation::kReadOnly;  // kNone: --sin-aislamiento
    std::function<void(const std::string &)> announce;     // hears each phase begin
};

// Returns whether the submission named name falls in shard index of count
// (1-based): the same share on every machine.
bool inShard(const std::string &name, int index, int count);

// Thrown when grading itself cannot go on (a reference that cannot be measured).
struct GradeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns the median of runs reference runs' times from times, those of the
// first of them to end (the others count as slower), or none while fewer than
// half of them have ended.
std::optional<int32_t> medianSoFar(std::vector<int32_t> times, int runs);

/*
 * Where a grading stands as a submission is done: secondsLeft counts every
 * run still waiting for a slot, on the slots of the grading.
 */
struct ProgressState {
    int done, total;      // submissions done, of how many
    int running;          // children running
    int64_t secondsLeft;  // expected, or 0 when nothing is left
};

// Hears of each submission as it is done: where the grading stands, its
// record, and whether the record was kept from an earlier grading rather
// than judged now.
using Progress = std::function<void(const ProgressState &state, const GradeRecord *record, bool kept)>;

// Returns what every report of a grading with kit must match, one fact a
// line: the grading's build id, the judge's, the grader's rules and the
// compilers.
std::string gradingIdentity(const std::string &kit, const std::string &tempRoot);

// Grades the submissions of options.dir (of its shard) in the folder
// tempRoot, reusing the results kept in options.cacheDir; throws
// run::Interrupted or GradeError. The report names its grading and its share.
GradeReport gradeFolder(const GradeOptions &options, const std::string &tempRoot, const Progress &progress);

}  // namespace grading
