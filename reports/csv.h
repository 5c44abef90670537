// The report as CSV, for spreadsheets and course tools.
#pragma once

#include <string>

#include "reports/record.h"

namespace reports {

// Returns the report as CSV: a header, then one row per submission.
std::string toCsv(const GradeReport &report);

}  // namespace reports
