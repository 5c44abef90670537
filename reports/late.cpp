#include "reports/late.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <vector>

namespace reports {
namespace {

// The months as Moodle writes them in English and in Spanish, January first.
const char *const kMonths[2][12] = {
    {"january", "february", "march", "april", "may", "june", "july", "august", "september", "october", "november",
     "december"},
    {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre",
     "diciembre"},
};

// Returns the seconds of the date and time, as if in UTC.
int64_t secondsOf(int year, int month, int day, int hour, int minute, int second) {
    std::tm time = {};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return static_cast<int64_t>(timegm(&time));
}

// Returns the words of text in lower case: letters, digits and ':' runs.
std::vector<std::string> wordsOf(const std::string &text) {
    std::vector<std::string> words(1);
    for (char c : text) {
        bool part = std::isalnum(static_cast<unsigned char>(c)) || c == ':' || static_cast<unsigned char>(c) >= 0x80;
        if (part) {
            words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!words.back().empty()) {
            words.emplace_back();
        }
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

bool digits(const std::string &word) {
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

// Moodle's long form, in either language: a day, a month's name, a year of
// four digits and H:MM, perhaps with AM or PM.
std::optional<int64_t> moodleForm(const std::string &text) {
    int day = 0, month = 0, year = 0, hour = -1, minute = 0;
    std::string half;
    for (const std::string &word : wordsOf(text)) {
        for (const auto &names : kMonths) {
            for (int m = 0; m < 12; ++m) {
                if (word == names[m]) month = m + 1;
            }
        }
        if (digits(word) && word.size() == 4) year = std::stoi(word);
        if (digits(word) && word.size() <= 2 && day == 0) day = std::stoi(word);
        if (word == "am" || word == "pm") half = word;
        int h = 0, m = 0;
        char rest = 0;
        if (std::sscanf(word.c_str(), "%d:%d%c", &h, &m, &rest) == 2) hour = h, minute = m;
    }
    if (!half.empty()) {
        if (hour < 1 || hour > 12) return std::nullopt;
        hour = hour % 12 + (half == "pm" ? 12 : 0);
    }
    if (day < 1 || day > 31 || month == 0 || year < 1970 || hour < 0 || hour > 23 || minute > 59) return std::nullopt;
    return secondsOf(year, month, day, hour, minute, 0);
}

}  // namespace

std::optional<int64_t> wallClockSeconds(const std::string &text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char separator = 0, rest = 0;
    int read = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%c", &year, &month, &day, &separator, &hour, &minute,
                           &second, &rest);
    if ((read == 6 || read == 7) && (separator == ' ' || separator == 'T') && month >= 1 && month <= 12 && day >= 1 &&
        day <= 31 && hour <= 23 && minute <= 59 && second <= 59) {
        return secondsOf(year, month, day, hour, minute, second);
    }
    return moodleForm(text);
}

std::string spanText(int64_t seconds) {
    int64_t minutes = (seconds + 59) / 60;
    int64_t days = minutes / 1440, hours = minutes % 1440 / 60, rest = minutes % 60;
    auto part = [](int64_t n, const char *one, const char *many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    if (days > 0) return part(days, "día", "días") + (hours > 0 ? " y " + std::to_string(hours) + " h" : "");
    if (hours > 0) return std::to_string(hours) + " h" + (rest > 0 ? " y " + std::to_string(rest) + " min" : "");
    return std::to_string(rest) + " min";
}

int64_t lateDays(int64_t seconds) { return (seconds + 86399) / 86400; }

void judgeLateness(const LatePolicy &late, GradeRecord &record) {
    std::optional<int64_t> submitted = wallClockSeconds(record.submittedAt);
    if (!late.deadline || !submitted) return;
    record.late = *submitted > *late.deadline;
    record.lateSeconds = record.late ? std::optional<int64_t>(*submitted - *late.deadline) : std::nullopt;
}

}  // namespace reports
