// The report as JUnit XML, for CI servers.
#pragma once

#include <string>

#include "reports/record.h"

namespace reports {

// Returns the report as a JUnit XML document: two test cases per submission,
// the judge's (failed for every verdict but correcta, the mark in its
// output) and the extended checks' (failed for incorrecta, skipped where they
// did not run), in one suite whose time is the sum of its cases' and whose
// timestamp is when the report was graded (where it says).
std::string toJunit(const GradeReport &report);

}  // namespace reports
