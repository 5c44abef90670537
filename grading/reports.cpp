#include "reports.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "html.h"
#include "marks.h"

namespace grading {

const char *const kVerdicts[9] = {"correcta",        "demasiado_lenta", "incorrecta",
                                  "error_de_ejecucion", "limite_excedido", "no_compila",
                                  "sin_veredicto",   "sospechosa",      "sin_solucion"};

namespace {

using nlohmann::json;

json orNull(const std::optional<int64_t> &value) { return value ? json(*value) : json(nullptr); }
json orNull(const std::string &text) { return text.empty() ? json(nullptr) : json(text); }
json orNull(const std::optional<double> &value) { return value ? json(*value) : json(nullptr); }
std::string orEmpty(const std::optional<double> &value) {
    if (!value) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *value);
    return text;
}
std::string orEmpty(const std::optional<int64_t> &value) {
    return value ? std::to_string(*value) : "";
}

// Untrusted bytes may be any: JSON takes them with invalid UTF-8 replaced.
json text(const std::string &value) { return orNull(value); }

// Escapes text for XML; bytes that XML 1.0 cannot hold become '?'.
std::string xmlText(const std::string &value) {
    std::string held = value;
    for (char &c : held) {
        unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte >= 0x80) c = '?';
    }
    return htmlEscape(held);
}

// Shortens text to width characters for the table.
std::string shorten(const std::string &text, size_t width) {
    if (text.size() <= width) return text;
    return text.substr(0, width - 3) + "...";
}

}  // namespace

std::string csvField(const std::string &value) {
    // A spreadsheet takes a field that starts with one of these for a formula.
    bool formula = !value.empty() && std::string("=+-@\t\r").find(value[0]) != std::string::npos;
    if (!formula && value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = formula ? "\"'" : "\"";
    for (char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string toJson(const GradeReport &report) {
    json submissions = json::array();
    for (const GradeRecord &r : report.submissions) {
        submissions.push_back({{"name", r.name},
                               {"verdict", r.verdict},
                               {"overhead_pct", orNull(r.overheadPct)},
                               {"time_ms", orNull(r.timeMs)},
                               {"cpu_ms", orNull(r.cpuMs)},
                               {"wall_ms", orNull(r.wallMs)},
                               {"status", orNull(r.status)},
                               {"signal", orNull(r.signal)},
                               {"limit", orNull(r.limit)},
                               {"case", text(r.caseTitle)},
                               {"diagnostic", text(r.diagnostic)},
                               {"extra_lines", r.extraLines},
                               {"warnings", r.warnings},
                               {"compile_log", text(r.compileLog)},
                               {"extra_verdict", orNull(r.extraVerdict)},
                               {"extra_diagnostic", text(r.extraDiagnostic)},
                               {"link_ratio", orNull(r.linkRatio)},
                               {"growth_exponent", orNull(r.growthExponent)},
                               {"extra_output", r.extraOutput},
                               {"reference_ms", r.referenceMs > 0 ? json(r.referenceMs) : json(nullptr)},
                               {"machine", r.machine},
                               {"student", text(r.student)},
                               {"student_id", text(r.studentId)},
                               {"mark", orNull(r.mark)},
                               {"max_mark", r.maxMark},
                               {"mark_note", orNull(r.markNote)}});
    }
    json root = {{"reference_ms", report.referenceMs > 0 ? json(report.referenceMs) : json(nullptr)},
                 {"jobs", report.jobs},
                 {"judge_build", report.judgeBuild},
                 {"submissions", submissions}};
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

namespace {

std::optional<int64_t> integer(const json &value) {
    return value.is_null() ? std::nullopt : std::optional<int64_t>(value.get<int64_t>());
}
std::optional<double> number(const json &value) {
    return value.is_null() ? std::nullopt : std::optional<double>(value.get<double>());
}
std::string string(const json &value) { return value.is_null() ? "" : value.get<std::string>(); }
// A field that reports from before it lack reads as null.
const json &optional(const json &object, const char *key) {
    static const json none;
    auto found = object.find(key);
    return found == object.end() ? none : *found;
}

}  // namespace

GradeReport fromJson(const std::string &text) {
    GradeReport report;
    try {
        json root = json::parse(text);
        report.referenceMs = root.at("reference_ms").is_null() ? 0 : root.at("reference_ms").get<int32_t>();
        report.jobs = root.at("jobs").get<int>();
        report.judgeBuild = root.at("judge_build").get<std::string>();
        for (const json &s : root.at("submissions")) {
            GradeRecord r;
            r.name = s.at("name").get<std::string>();
            r.verdict = s.at("verdict").get<std::string>();
            r.overheadPct = integer(s.at("overhead_pct"));
            r.timeMs = integer(s.at("time_ms"));
            r.cpuMs = integer(s.at("cpu_ms"));
            r.wallMs = integer(s.at("wall_ms"));
            r.status = integer(s.at("status"));
            r.signal = integer(s.at("signal"));
            r.limit = string(s.at("limit"));
            r.caseTitle = string(s.at("case"));
            r.diagnostic = string(s.at("diagnostic"));
            r.extraLines = s.at("extra_lines").get<int64_t>();
            r.warnings = s.at("warnings").get<std::vector<std::string>>();
            r.compileLog = string(s.at("compile_log"));
            r.extraVerdict = string(s.at("extra_verdict"));
            r.extraDiagnostic = string(s.at("extra_diagnostic"));
            r.linkRatio = number(s.at("link_ratio"));
            r.growthExponent = number(s.at("growth_exponent"));
            r.extraOutput = s.at("extra_output").get<std::vector<std::string>>();
            r.referenceMs = s.at("reference_ms").is_null() ? 0 : s.at("reference_ms").get<int32_t>();
            r.machine = s.at("machine").get<std::string>();
            r.student = string(optional(s, "student"));
            r.studentId = string(optional(s, "student_id"));
            r.mark = number(optional(s, "mark"));
            r.maxMark = optional(s, "max_mark").is_null() ? 0 : optional(s, "max_mark").get<double>();
            r.markNote = string(optional(s, "mark_note"));
            report.submissions.push_back(r);
        }
    } catch (const json::exception &e) {
        throw std::runtime_error(std::string("no es un informe de asignarprev-grade: ") + e.what());
    }
    return report;
}

GradeReport mergeReports(const std::vector<GradeReport> &reports) {
    GradeReport merged;
    std::map<std::string, bool> seen;
    for (const GradeReport &report : reports) {
        if (merged.judgeBuild.empty()) merged.judgeBuild = report.judgeBuild;
        if (report.judgeBuild != merged.judgeBuild) {
            throw std::runtime_error("los informes vienen de compilaciones distintas del juez (" +
                                     merged.judgeBuild + " y " + report.judgeBuild + ")");
        }
        merged.jobs = std::max(merged.jobs, report.jobs);
        for (const GradeRecord &record : report.submissions) {
            if (seen[record.name]) throw std::runtime_error("la entrega " + record.name + " esta en dos informes");
            seen[record.name] = true;
            merged.submissions.push_back(record);
        }
    }
    std::sort(merged.submissions.begin(), merged.submissions.end(),
              [](const GradeRecord &a, const GradeRecord &b) { return a.name < b.name; });
    merged.referenceMs = commonReference(merged.submissions);
    return merged;
}

int32_t commonReference(const std::vector<GradeRecord> &records) {
    int32_t common = 0;
    for (const GradeRecord &record : records) {
        if (record.referenceMs == 0) continue;
        if (common != 0 && common != record.referenceMs) return 0;
        common = record.referenceMs;
    }
    return common;
}

std::string toCsv(const GradeReport &report) {
    std::string csv =
        "name,verdict,overhead_pct,time_ms,cpu_ms,wall_ms,status,signal,limit,case,diagnostic,"
        "extra_lines,warnings,extra_verdict,extra_diagnostic,link_ratio,growth_exponent,student,"
        "student_id,mark,max_mark,mark_note\n";
    for (const GradeRecord &r : report.submissions) {
        std::string warnings;
        for (const std::string &w : r.warnings) warnings += (warnings.empty() ? "" : "; ") + w;
        csv += csvField(r.name) + "," + r.verdict + "," + orEmpty(r.overheadPct) + "," +
               orEmpty(r.timeMs) + "," + orEmpty(r.cpuMs) + "," + orEmpty(r.wallMs) + "," +
               orEmpty(r.status) + "," + orEmpty(r.signal) + "," + r.limit + "," +
               csvField(r.caseTitle) + "," + csvField(r.diagnostic) + "," +
               std::to_string(r.extraLines) + "," + csvField(warnings) + "," + r.extraVerdict + "," +
               csvField(r.extraDiagnostic) + "," + orEmpty(r.linkRatio) + "," +
               orEmpty(r.growthExponent) + "," + csvField(r.student) + "," + csvField(r.studentId) +
               "," + (r.mark ? markText(*r.mark) : "") + "," + (r.maxMark > 0 ? markText(r.maxMark) : "") +
               "," + csvField(r.markNote) + "\n";
    }
    return csv;
}

std::string toJunit(const GradeReport &report) {
    int failures = 0, skipped = 0;
    std::string cases;
    for (const GradeRecord &r : report.submissions) {
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", static_cast<double>(r.wallMs.value_or(0)) / 1000.0);
        std::string open = "    <testcase classname=\"" + xmlText(r.name) + "\" name=\"";
        cases += open + "juez\" time=\"" + time + "\">\n";
        if (r.verdict != "correcta") {
            ++failures;
            std::string message = r.verdict + (r.diagnostic.empty() ? "" : ": " + r.diagnostic);
            cases += "      <failure type=\"" + r.verdict + "\" message=\"" + xmlText(message) + "\">" +
                     xmlText(r.caseTitle) + "</failure>\n";
        }
        cases += "      <system-out>nota " + markShown(r) + (r.markNote.empty() ? "" : ": " + xmlText(r.markNote)) +
                 "</system-out>\n    </testcase>\n";
        cases += open + "pruebas extendidas\" time=\"0.000\">\n";
        if (r.extraVerdict.empty()) {
            ++skipped;
            cases += "      <skipped message=\"no corrieron: solo corren tras la correcta del juez\"/>\n";
        } else if (r.extraVerdict != "correcta") {
            ++failures;
            cases += "      <failure type=\"" + r.extraVerdict + "\" message=\"" + xmlText(r.extraDiagnostic) +
                     "\"/>\n";
        }
        cases += "    </testcase>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n"
           "  <testsuite name=\"asignarprev-grade\" tests=\"" +
           std::to_string(2 * report.submissions.size()) + "\" failures=\"" + std::to_string(failures) +
           "\" errors=\"0\" skipped=\"" + std::to_string(skipped) + "\">\n" + cases +
           "  </testsuite>\n</testsuites>\n";
}

std::string toTable(const GradeReport &report) {
    std::string table;
    char line[512];
    std::snprintf(line, sizeof line, "%-28s %-18s %9s %9s  %-24s %-10s %-9s %s\n", "entrega", "veredicto",
                  "sobrecosto", "tiempo", "caso", "extendidas", "nota", "diagnostico");
    table += line;
    std::map<std::string, int> counts;
    for (const GradeRecord &r : report.submissions) {
        ++counts[r.verdict];
        std::string overhead = r.overheadPct ? std::to_string(*r.overheadPct) + " %" : "-";
        std::string time = r.timeMs ? std::to_string(*r.timeMs) + " ms" : "-";
        std::string extended = r.extraVerdict.empty() ? "-" : r.extraVerdict;
        const std::string &diagnostic = r.diagnostic.empty() ? r.extraDiagnostic : r.diagnostic;
        std::snprintf(line, sizeof line, "%-28s %-18s %9s %9s  %-24s %-10s %-9s %s\n",
                      shorten(r.name, 28).c_str(), r.verdict.c_str(), overhead.c_str(),
                      time.c_str(), shorten(r.caseTitle, 24).c_str(), extended.c_str(),
                      markShown(r).c_str(), shorten(diagnostic, 60).c_str());
        table += line;
    }
    if (report.referenceMs > 0) {
        std::snprintf(line, sizeof line, "Referencia: %d ms\n", report.referenceMs);
        table += line;
    } else {
        table += "Referencia: la de cada entrega (se midieron varias, o ninguna)\n";
    }
    for (const char *verdict : kVerdicts) {
        if (counts[verdict] == 0) continue;
        std::snprintf(line, sizeof line, "%s: %d\n", verdict, counts[verdict]);
        table += line;
    }
    return table;
}

std::string readWhole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool writeWhole(const std::string &path, const std::string &content) {
    std::string temporary = path + ".tmp." + std::to_string(getpid());
    FILE *file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr) return false;
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace grading
