// The files that a grading or a merge writes: their folders made and
// checked before anything is graded, the gradebooks that the platforms gave
// read before, and every report written all or none after.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grading/command_line.h"
#include "reports/gradebook.h"
#include "reports/record.h"

namespace grading {

/*
 * The gradebooks that the platforms gave, read before the grading so that
 * one that cannot be filled stops it before anything runs; none where the
 * path names no file yet (one is written from the submissions alone). Each
 * earlier one is the gradebook where the filled one goes, as it stands
 * (written by an earlier grading, perhaps reviewed by hand), or none.
 */
struct Downloads {
    std::optional<reports::Roster> moodle, canvas, moodleEarlier, canvasEarlier;
};

// Returns the downloaded gradebooks of files, checked against maxMark (0:
// checked once marked); throws GradebookError for one that cannot be used.
Downloads readDownloads(const ReportFiles &files, double maxMark);

// Returns the one line that stops a grading whose gradebooks match none of
// the submissions named names, or "".
std::string unmatchedGradebook(const ReportFiles &files, const Downloads &downloads,
                               const std::vector<std::string> &names);

// Returns errno's error in a few Spanish words.
std::string spanishError(int error);

// Makes the folder of every report asked for, and of the step log, before
// any grading, so that a grading never ends unable to write them; returns
// the one line saying why one cannot be written, or "".
std::string prepareReports(const ReportFiles &files, const std::string &stepLog = "");

// Writes every report of report asked for, all or none, the gradebooks
// beside their downloads where there are some, with noSubmission as the
// mark of a student without one; prints the gradebooks' notes. Returns 1,
// after one line on standard error, when one cannot be written, else 0.
int writeReports(const reports::GradeReport &report, const ReportFiles &files, const Downloads &downloads,
                 std::optional<double> noSubmission);

}  // namespace grading
