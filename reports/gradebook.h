// Gradebooks: the marks as CSV files that learning platforms' grade imports
// take as they are.
#pragma once

#include <string>

#include "reports/record.h"

namespace grading {

/*
 * A gradebook file: one row per student whom the export's names identify
 * for that platform. A submission named otherwise, or one of several of one
 * student, has no row and is counted in leftOut.
 */
struct Gradebook {
    std::string csv;
    int leftOut = 0;
};

// Returns Moodle's grading worksheet: "Identifier,Full name,Grade,Feedback
// comments", the identifier "Participant N", the grade empty where a person
// must look, the feedback as escaped HTML in <pre>.
Gradebook toMoodleWorksheet(const GradeReport &report);

// Returns Canvas's gradebook import: "Student,ID,SIS User ID,SIS Login ID,
// Section" and the assignment's column (its name in Canvas, "Name (123)"),
// a "Points Possible" row, the mark empty where a person must look.
Gradebook toCanvasGradebook(const GradeReport &report, const std::string &assignment);

}  // namespace grading
