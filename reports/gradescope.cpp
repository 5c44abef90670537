#include "reports/gradescope.h"

#include <nlohmann/json.hpp>

#include "reports/feedback.h"

namespace grading {

std::string toGradescopeResults(const GradeRecord &record, const MarkPolicy &policy, double seconds) {
    using nlohmann::json;
    Mark mark = markFor(policy, record);
    std::string judgeOutput = "Veredicto del juez: " + record.verdict;
    if (!record.caseTitle.empty()) judgeOutput += "\nCaso: " + record.caseTitle;
    if (!record.diagnostic.empty()) judgeOutput += "\nDiagnostico: " + record.diagnostic;
    std::string extraOutput = record.extraVerdict.empty() ? "No corrieron: solo corren tras la correcta del juez"
                                                          : "Veredicto: " + record.extraVerdict;
    if (!record.extraDiagnostic.empty()) extraOutput += "\n" + record.extraDiagnostic;
    json tests = json::array({
        {{"name", "Juez: pruebas y tiempo"},
         {"score", mark.judgePoints},
         {"max_score", *policy.judge.at("correcta")},
         {"status", record.verdict == "correcta" ? "passed" : "failed"},
         {"output", judgeOutput}},
        {{"name", "Pruebas extendidas"},
         {"score", mark.extraPoints},
         {"max_score", *policy.extra.at("correcta")},
         {"status", record.extraVerdict == "correcta" ? "passed" : "failed"},
         {"output", extraOutput}},
    });
    json results = {{"score", mark.mark.value_or(0)},
                    {"max_score", maxMark(policy)},
                    {"execution_time", seconds},
                    {"output", feedbackText(record)},
                    {"output_format", "text"},
                    {"tests", tests},
                    {"extra_data", {{"verdict", record.verdict}, {"needs_review", !mark.mark.has_value()}}}};
    return results.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace grading
