// Who a submission is from, read from the names that learning platforms give
// the folders and files of their exports.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "reports/record.h"

namespace reports {

/*
 * A student as an export names them. All three texts are empty for a name
 * that no known layout explains; otherwise studentId is the platform's id
 * (Moodle's participant id, Canvas's user id), digits only. Of one student's
 * entries the platform counts the one of highest rank: Moodle a file over an
 * online text, Canvas the latest upload (its "-N", then its attachment id).
 */
struct Identity {
    std::string platform;                // "moodle", "canvas" or ""
    std::string student;                 // Moodle's full name, Canvas's sortable name
    std::string studentId;               // the id the platform's grade import matches
    std::pair<int64_t, int64_t> rank{};  // which of a student's entries counts
    bool late = false;                   // Canvas's "_LATE"
};

// Returns who the submission named name (a file name, or a path below the
// folder) is from: Moodle's "Full Name_1234567_assignsubmission_file_" folder
// or file (also "onlinetext"), Canvas's "sortablename[_LATE]_12345_67890_file.c".
Identity identify(const std::string &name);

// Sets record's student, studentId and (for Canvas's "_LATE") late from
// its name.
void identifyRecord(GradeRecord &record);

}  // namespace reports
