// Late work: when a submission came in against the course's deadline, read
// from what the platforms write, and what every report says of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "reports/record.h"

namespace reports {

// Returns the wall-clock time that text names, in seconds as if it were
// UTC (the platform's and the deadline's zone is the same one, the
// course's): Moodle's "Friday, 18 December 2026, 10:02 AM", a Spanish
// Moodle's "viernes, 18 de diciembre de 2026, 10:02", or "2027-01-15 23:59"
// (a 'T' instead of the blank, seconds allowed); none for anything else,
// such as Moodle's "-" for no submission.
std::optional<int64_t> wallClockSeconds(const std::string &text);

// Returns a span of seconds as a person says it: "2 días y 3 h", "1 día",
// "5 h y 12 min", "45 min" (a part of a minute counts as one).
std::string spanText(int64_t seconds);

// Returns the whole days that seconds of lateness count for: each day or
// part of one.
int64_t lateDays(int64_t seconds);

/*
 * What a late submission loses, as the policy's section retraso says:
 * loss points (a share of the highest mark worked out) for each day or
 * part of one past the deadline (perDay), or once. deadline, as
 * wallClockSeconds reads it, tells from a submission's time (Moodle's)
 * whether it is late; Canvas marks a late one itself.
 */
struct LatePolicy {
    std::optional<int64_t> deadline;
    double loss = 0;
    bool perDay = false;
};

// Sets whether record was late and by how much from its submission time
// against late's deadline, where it has both; leaves it as it is otherwise
// (Canvas's "_LATE", or a record read back).
void judgeLateness(const LatePolicy &late, GradeRecord &record);

}  // namespace reports
