#include "reports/gradescope.h"

#include <nlohmann/json.hpp>

#include "reports/feedback.h"

namespace reports {

std::string toGradescopeResults(const GradeRecord &record, const MarkPolicy &policy, double seconds) {
    using nlohmann::json;
    Mark mark = markFor(policy, record);
    std::string judgeOutput = std::string("Veredicto del juez: ") + verdicts::verdictName(record.verdict);
    if (!record.caseTitle.empty()) judgeOutput += "\nCaso: " + record.caseTitle;
    if (!record.diagnostic.empty()) judgeOutput += "\nDiagnóstico: " + record.diagnostic;
    std::string ownOutput = record.extraVerdict
                                ? std::string("Veredicto: ") + verdicts::verdictName(*record.extraVerdict)
                                : "No corrieron: solo corren tras la correcta del juez";
    if (!record.extraDiagnostic.empty()) ownOutput += "\n" + record.extraDiagnostic;
    // An empty extraVerdict compares unequal to correcta, so extended checks that did not run get
    // the status "failed", and ownOutput tells the reader why.
    json tests = json::array({
        {{"name", "Juez: pruebas y tiempo"},
         {"score", mark.judgePoints},
         {"max_score", *policy.judge.at(verdicts::Verdict::kCorrecta)},
         {"status", record.verdict == verdicts::Verdict::kCorrecta ? "passed" : "failed"},
         {"output", judgeOutput}},
        {{"name", "Pruebas extendidas"},
         {"score", mark.extraPoints},
         {"max_score", *policy.extra.at(verdicts::Verdict::kCorrecta)},
         {"status", record.extraVerdict == verdicts::Verdict::kCorrecta ? "passed" : "failed"},
         {"output", ownOutput}},
    });
    json results = {
        {"score", mark.mark.value_or(0)},
        {"max_score", maxMark(policy)},
        {"execution_time", seconds},
        {"output", feedbackText(record)},
        {"output_format", "text"},
        {"tests", tests},
        {"extra_data", {{"verdict", verdicts::verdictName(record.verdict)}, {"needs_review", !mark.mark.has_value()}}}};
    // A result that a person must review stays unseen until they publish
    // the grades, so that its score is never shown as the mark.
    if (!mark.mark) results["visibility"] = "after_published";
    // With the replace handler, bytes that are not valid UTF-8 come out as U+FFFD; the default
    // handler would throw on them.
    return results.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace reports
