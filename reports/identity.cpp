#include "reports/identity.h"

#include <algorithm>
#include <cstdint>

namespace reports {
namespace {

bool allDigits(const std::string &text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Moodle: "Full Name_1234567_assignsubmission_file_" as a folder, or the same
// followed by the uploaded file's name as a file; "onlinetext" for online text.
Identity moodle(const std::string &name) {
    std::string first = name.substr(0, name.find('/'));
    size_t tag = first.find("_assignsubmission_");
    if (tag == std::string::npos) return {};
    std::string plugin = first.substr(tag + 18);
    if (plugin.rfind("file_", 0) != 0 && plugin.rfind("onlinetext_", 0) != 0) return {};
    size_t idStart = first.rfind('_', tag - 1);
    if (tag == 0 || idStart == std::string::npos || idStart == 0) return {};
    std::string id = first.substr(idStart + 1, tag - idStart - 1);
    if (!allDigits(id)) return {};
    return {"moodle", first.substr(0, idStart), id, {plugin.rfind("file_", 0) == 0 ? 1 : 0, 0}};
}

// Returns digits as a number, 0 for none, capped where it would overflow.
int64_t number(const std::string &digits) {
    return digits.empty() ? 0 : digits.size() > 18 ? INT64_MAX : std::stoll(digits);
}

// Returns the N of an upload that Canvas renamed "name-N.c", 0 for none.
int64_t uploadNumber(const std::string &file) {
    std::string stem = file.substr(0, file.rfind('.'));
    size_t dash = stem.rfind('-');
    if (dash == std::string::npos || !allDigits(stem.substr(dash + 1))) return 0;
    return number(stem.substr(dash + 1));
}

// Moves the text of rest up to its first '_' into field; false when there is none.
bool cut(std::string &rest, std::string &field) {
    size_t end = rest.find('_');
    if (end == std::string::npos) return false;
    field = rest.substr(0, end);
    rest.erase(0, end + 1);
    return true;
}

// Canvas: "sortablename_12345_67890_file.c", "_LATE" after the name when late;
// the sortable name is in lower case without blanks or punctuation.
Identity canvas(const std::string &name) {
    std::string rest = name, sortable, user, attachment;
    if (name.find('/') != std::string::npos || !cut(rest, sortable)) return {};
    bool late = rest.rfind("LATE_", 0) == 0;
    if (late) rest.erase(0, 5);
    if (!cut(rest, user) || !cut(rest, attachment) || rest.empty()) return {};
    bool plain = !sortable.empty() && std::all_of(sortable.begin(), sortable.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
    });
    if (!plain || !allDigits(user) || !allDigits(attachment)) return {};
    return {"canvas", sortable, user, {uploadNumber(rest), number(attachment)}, late};
}

}  // namespace

Identity identify(const std::string &name) {
    Identity found = moodle(name);
    return found.platform.empty() ? canvas(name) : found;
}

void identifyRecord(GradeRecord &record) {
    Identity identity = identify(record.name);
    record.student = identity.student;
    record.studentId = identity.studentId;
    record.late = identity.late;
}

}  // namespace reports
