// The grading report as one self-contained web page.
#pragma once

#include <string>

#include "reports/record.h"

namespace reports {

// Returns the page: when and where it was graded, a count per verdict in the
// verdict's colour, a histogram of the overheads and a scatter of link ratio
// against growth exponent (drawn by the page from the rows shown, so that
// they follow the filter), and the class table, sortable by every column and
// filterable by verdict, shown a page of rows at a time by its script (and
// whole without it). It fetches nothing; every text of a submission is
// escaped.
std::string toHtml(const GradeReport &report);

}  // namespace reports
