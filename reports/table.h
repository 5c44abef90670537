// The report as a table for the terminal, and the texts it shares with the page.
#pragma once

#include <string>
#include <vector>

#include "reports/gradebook.h"
#include "reports/record.h"

namespace reports {

// Returns the terminal table: one row per submission, then a count per class.
std::string toTable(const GradeReport &report);

// Returns what a result kept from an earlier grading says of itself: when
// it was judged and, where its run had one, against what reference; "" for
// one never judged.
std::string keptNote(const GradeRecord &record);

// Returns what the table says of the gradebook written to file: each
// submission that has no row, each student of the roster without a
// submission, and each row kept as a person entered it, with why; "" when
// there are none.
std::string gradebookNotes(const std::string &file, const Gradebook &book);

// Returns a record's overhead as shown, ">= N %" when it is a lower bound
// (the run stopped early); the record has one.
std::string overheadText(const GradeRecord &record);

// Returns what the table says of report's records judged against several
// references (their range, and that each verdict is relative to its share's
// machine, or to its time when report is not shared), or judged against none.
std::string referenceSpread(const GradeReport &report);

}  // namespace reports
