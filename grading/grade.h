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
#include <vector>

#include "grading/options.h"
#include "grading/submissions.h"
#include "reports/record.h"
#include "verdicts/kit.h"

namespace grading {

// Returns the first 8 bytes of name's SHA-256, big-endian: every bit depends
// on every byte of name, and it is the same on every machine and build.
uint64_t shareHash(const std::string &name);

// Returns whether the submission named name falls in shard index of count
// (1-based): the same share on every machine.
bool inShard(const std::string &name, int index, int count);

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
using Progress = std::function<void(const ProgressState &state, const reports::GradeRecord *record, bool kept)>;

// Returns what every report of a grading with kit must match, one fact a
// line: the grading's build id, the judge's, the grader's rules and the
// compilers.
std::string gradingIdentity(const std::string &kit, const std::string &tempRoot);

// Returns the record of submission, which has no file: sin_solucion, with
// its reason as the diagnostic and what it says of the files beside it.
reports::GradeRecord unfiledRecord(const Submission &submission);

// Grades the submissions found in options.dir (those of its shard) with kit
// in the folder tempRoot, reusing the results kept in options.cacheDir;
// throws run::Interrupted or run::Fault, and nothing else. The report names
// its grading and its share.
reports::GradeReport gradeFolder(const GradeOptions &options, std::vector<Submission> found, const verdicts::Kit &kit,
                                 const std::string &tempRoot, const Progress &progress);

}  // namespace grading
