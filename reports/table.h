// The report as a table for the terminal, and the texts it shares with the page.
#pragma once

#include <string>
#include <vector>

#include "reports/record.h"

namespace grading {

// Returns the terminal table: one row per submission, then a count per class.
std::string toTable(const GradeReport &report);

// Returns a record's overhead as shown, ">= N %" when it is a lower bound
// (the run stopped early); the record has one.
std::string overheadText(const GradeRecord &record);

// Returns what the table says of report's records judged against several
// references (their range, and that each verdict is relative to its share's
// machine, or to its time when report is not shared), or judged against none.
std::string referenceSpread(const GradeReport &report);

}  // namespace grading
