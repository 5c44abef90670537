// The grader's commands as a library, each as asignarprev-grade runs it:
// its table on standard output, one line on standard error for a usage
// error (status 2) or a fault of the tool itself (run::Fault, status 1),
// reported once, and the status to end with. The verdicts are values in the
// reports, never errors.
#pragma once

#include <string>

#include "grading/command_line.h"

namespace grading {

// Grades line.options.dir and writes the reports that line asks for;
// returns the status: 0, 1 after a fault, 2 after a usage error, 128 plus
// the signal when interrupted.
int gradeCommand(CommandLine &line);

// Joins the shards' reports of line.inputs into the reports that line asks
// for; returns 0, or 2 after one line for reports that cannot be joined.
int mergeCommand(const CommandLine &line);

// The similarity pass alone, over the submissions of the folder that
// line.inputs names or over the documents that reports graded with
// --similitud hold (their shares merged); its reports hold no verdict, and
// the reports' verdicts stay as they were. Returns 0, 1 when a report
// cannot be written, or 2 after one line.
int similarityCommand(const CommandLine &line);

// Grades the one submission of Gradescope's layout under root (its
// submission folder) and writes root's results/results.json; returns the
// status as gradeCommand does.
int gradescopeCommand(CommandLine &line, const std::string &root);

// Prints what every report of a grading with kit must match; returns 0, or
// 1 after a fault.
int identityCommand(const std::string &kit);

}  // namespace grading
