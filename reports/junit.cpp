#include "reports/junit.h"

#include <cstdio>

#include "reports/marks.h"
#include "reports/text.h"

namespace reports {

namespace {

// Returns ms as JUnit's seconds, as in 1.250.
std::string seconds(int64_t ms) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", static_cast<double>(ms) / 1000.0);
    return time;
}

}  // namespace

std::string toJunit(const GradeReport &report) {
    int failures = 0, skipped = 0;
    int64_t totalMs = 0;
    std::string cases;
    for (const GradeRecord &r : report.submissions) {
        std::string time = seconds(r.wallMs.value_or(0));
        totalMs += r.wallMs.value_or(0);
        std::string open = "    <testcase classname=\"" + htmlEscape(r.name) + "\" name=\"";
        cases += open + "juez\" time=\"" + time + "\">\n";
        if (r.verdict != verdicts::Verdict::kCorrecta) {
            ++failures;
            std::string verdict = verdicts::verdictName(r.verdict);
            std::string message = verdict + (r.diagnostic.empty() ? "" : ": " + r.diagnostic);
            cases += "      <failure type=\"" + verdict + "\" message=\"" + htmlEscape(message) + "\">" +
                     htmlEscape(r.caseTitle) + "</failure>\n";
        }
        cases += "      <system-out>nota " + markShown(r) + (r.markNote.empty() ? "" : ": " + htmlEscape(r.markNote)) +
                 (r.late ? "; " + htmlEscape(lateText(r)) : "") + "</system-out>\n    </testcase>\n";
        cases += open + "pruebas extendidas\" time=\"0.000\">\n";
        if (!r.extraVerdict) {
            ++skipped;
            cases += "      <skipped message=\"no corrieron: solo corren tras la correcta del juez\"/>\n";
        } else if (*r.extraVerdict != verdicts::Verdict::kCorrecta) {
            ++failures;
            cases += "      <failure type=\"" + std::string(verdicts::verdictName(*r.extraVerdict)) + "\" message=\"" +
                     htmlEscape(r.extraDiagnostic) + "\"/>\n";
        }
        cases += "    </testcase>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n"
           "  <testsuite name=\"asignarprev-grade\" tests=\"" +
           std::to_string(2 * report.submissions.size()) + "\" failures=\"" + std::to_string(failures) +
           "\" errors=\"0\" skipped=\"" + std::to_string(skipped) + "\" time=\"" + seconds(totalMs) + "\"" +
           // JUnit's timestamp is the local form of ISO 8601, without a zone:
           // graded_at's UTC without its Z.
           (report.gradedAt.empty()
                ? ""
                : " timestamp=\"" + htmlEscape(report.gradedAt.substr(0, report.gradedAt.find('Z'))) + "\"") +
           ">\n" +
           (report.isolated ? ""
                            : "    <properties><property name=\"aislamiento\" value=\"" + htmlEscape(kUnisolatedNote) +
                                  "\"/></properties>\n") +
           (limitedPerProcess(report) ? "    <properties><property name=\"limites\" value=\"" +
                                            htmlEscape(kPerProcessNote) + "\"/></properties>\n"
                                      : "") +
           cases + "  </testsuite>\n</testsuites>\n";
}

}  // namespace reports
