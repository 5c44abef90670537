// Reports of a grading's shares merged into one, and what the shares held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/record.h"

namespace reports {

// Returns reports joined into one, sorted by name; throws std::runtime_error,
// with one line naming what is wrong, when they come from different builds,
// folders or divisions into shares, when they hold a share or a submission
// twice, or, unless partial is true, when a share is missing.
GradeReport mergeReports(const std::vector<GradeReport> &reports, bool partial = false);

// Returns the shares of 1..report.shardCount that report lacks.
std::vector<int> missingShards(const GradeReport &report);

// Returns shares as the text "2/4, 3/4".
std::string shardNames(const std::vector<int> &shards, int count);

// Returns the reference that every record with one shares, or 0.
int32_t commonReference(const std::vector<GradeRecord> &records);

}  // namespace reports
