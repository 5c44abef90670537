// Feedback for the student: one short text per submission, in plain Spanish,
// that fits a learning platform's feedback box.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "reports/record.h"

namespace reports {

// Returns record's feedback: the verdict and what it means, the mark, the
// case, for a failed fixed case its tree and the links expected and found,
// the extended checks, the overhead against the threshold, the first
// compiler errors, the warnings and the lines the solution printed. Every
// text of the submission is made printable (control bytes but tabs, and
// invalid UTF-8, become '?').
std::string feedbackText(const GradeRecord &record);

// Returns, for every record of report in order, a file name made from its
// name (letters, UTF-8's too, digits, '.', '-' and '_' only, never starting
// with '.', ending in ".txt", distinct from the others) and its feedback.
std::vector<std::pair<std::string, std::string>> feedbackFiles(const GradeReport &report);

}  // namespace reports
