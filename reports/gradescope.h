// Gradescope's autograder: the results of one submission in the form that
// Gradescope reads from results/results.json.
#pragma once

#include <string>

#include "reports/marks.h"
#include "reports/record.h"

namespace reports {

// Returns the results.json of record marked by policy: its score and
// max_score, the feedback as output, and one test for the judge and one for
// the extended checks, each with its points, status and output; seconds is
// the execution time. One that a person must review is visible only
// "after_published", once they publish the grades.
std::string toGradescopeResults(const GradeRecord &record, const MarkPolicy &policy, double seconds);

}  // namespace reports
