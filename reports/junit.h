// The report as JUnit XML, for CI servers.
#pragma once

#include <string>

#include "reports/record.h"

namespace grading {

// Returns the report as a JUnit XML document: two test cases per submission,
// the judge's (failed for every verdict but correcta, the mark in its
// output) and the extended checks' (failed for incorrecta, skipped where they
// did not run).
std::string toJunit(const GradeReport &report);

}  // namespace grading
