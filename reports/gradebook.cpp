#include "reports/gradebook.h"

#include <algorithm>
#include <functional>
#include <map>

#include "reports/feedback.h"
#include "reports/identity.h"
#include "reports/marks.h"
#include "reports/text.h"

namespace grading {
namespace {

// Calls row for every record that platform's names identify, once per
// student; returns how many records had no row.
int eachStudent(const GradeReport &report, const std::string &platform,
                const std::function<void(const GradeRecord &, const Identity &)> &row) {
    std::map<std::string, int> submissions;
    for (const GradeRecord &r : report.submissions) {
        Identity identity = identify(r.name);
        if (identity.platform == platform) ++submissions[identity.studentId];
    }
    int leftOut = 0;
    for (const GradeRecord &r : report.submissions) {
        Identity identity = identify(r.name);
        if (identity.platform != platform || submissions[identity.studentId] > 1) {
            ++leftOut;
            continue;
        }
        row(r, identity);
    }
    return leftOut;
}

std::string markField(const GradeRecord &r) { return r.mark ? markText(*r.mark) : ""; }

}  // namespace

Gradebook toMoodleWorksheet(const GradeReport &report) {
    Gradebook book;
    book.csv = "Identifier,Full name,Grade,Feedback comments\n";
    book.leftOut = eachStudent(report, "moodle", [&](const GradeRecord &r, const Identity &identity) {
        book.csv += "Participant " + identity.studentId + "," + csvField(identity.student) + "," + markField(r) + "," +
                    csvText("<pre>" + htmlEscape(feedbackText(r)) + "</pre>") + "\n";
    });
    return book;
}

Gradebook toCanvasGradebook(const GradeReport &report, const std::string &assignment) {
    double possible = 0;
    for (const GradeRecord &r : report.submissions) possible = std::max(possible, r.maxMark);
    Gradebook book;
    book.csv = "Student,ID,SIS User ID,SIS Login ID,Section," + csvField(assignment) + "\nPoints Possible,,,,," +
               markText(possible) + "\n";
    book.leftOut = eachStudent(report, "canvas", [&](const GradeRecord &r, const Identity &identity) {
        book.csv += csvField(identity.student) + "," + identity.studentId + ",,,," + markField(r) + "\n";
    });
    return book;
}

}  // namespace grading
