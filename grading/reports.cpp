/*
 * Turns the result of a grading run into text and back. A GradeReport goes out as JSON, CSV, JUnit
 * XML or a terminal table, and only the JSON is read back: fromJson looks up the keys that toJson
 * writes, so the two must change together. Reports can be joined by mergeReports, which refuses
 * mixed judge builds and repeated names and derives the shared reference from the records
 * themselves. The formatters keep no state and only build strings; the file system is touched by
 * readWhole and writeWhole alone, the latter replacing its target by a rename.
 */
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

namespace grading {

// toTable prints its counts by walking this list, so the order here is the order shown, and a
// verdict spelled differently from its entry gets a row in the table but no count line. The size
// is repeated in the header's declaration and must change with it.
const char *const kVerdicts[9] = {"correcta",        "demasiado_lenta", "incorrecta",
                                  "error_de_ejecucion", "limite_excedido", "no_compila",
                                  "sin_veredicto",   "sospechosa",      "sin_solucion"};

namespace {

using nlohmann::json;

// An unset figure becomes null, which keeps it apart from a measured 0; integer and number undo
// this on reading.
json orNull(const std::optional<int64_t> &value) { return value ? json(*value) : json(nullptr); }
// Empty text is written as null and comes back as "" through string, so a round trip loses
// nothing.
json orNull(const std::string &text) { return text.empty() ? json(nullptr) : json(text); }
json orNull(const std::optional<double> &value) { return value ? json(*value) : json(nullptr); }
// Ratios are rounded to two decimals, so 1.256 is written as 1.26; the JSON keeps the unrounded
// value.
std::string orEmpty(const std::optional<double> &value) {
    if (!value) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *value);
    return text;
}
std::string orEmpty(const std::optional<int64_t> &value) {
    return value ? std::to_string(*value) : "";
}

// No rounds gives an empty array, not null. The keys are the ones fromJson asks of each round.
json roundsJson(const std::vector<outside::Round> &rounds) {
    json list = json::array();
    for (const outside::Round &round : rounds) {
        list.push_back({{"reference_ms", round.refMs}, {"time_ms", round.solutionMs}, {"stopped_early", round.stopped}});
    }
    return list;
}

// Untrusted bytes may be any: JSON takes them with invalid UTF-8 replaced.
json text(const std::string &value) { return orNull(value); }

// Quotes a field only when a comma, quote or line break would split or garble the row. Inner
// quotes are doubled: a"b,c becomes "a""b,c", while plain text is returned as it is.
std::string csvField(const std::string &value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Escapes text for XML; bytes that XML 1.0 cannot hold become '?'.
std::string xmlText(const std::string &value) {
    // Bytes are replaced before escaping, on a copy.
    std::string held = value;
    for (char &c : held) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and the
        // comparisons below wrong.
        unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte >= 0x80) c = '?';
    }
    return htmlEscape(held);
}

// Says how the class's reference was measured.
std::string referenceHow(const GradeReport &report) {
    // Zero runs means that the reference was given and not measured.
    if (report.referenceRuns == 0) return "dada con --ref";
    return "mediana de " + std::to_string(report.referenceRuns) +
           " ejecuciones de la solucion del proyecto a la par de la calificacion; las entregas con "
           "rondas se comparan con la suya propia";
}

// Shortens text to width characters for the table.
std::string shorten(const std::string &text, size_t width) {
    // The width counts bytes and includes the dots: 30 bytes at width 28 give the first 25 plus
    // "...". It must be at least 3, since width - 3 is unsigned and would wrap around.
    if (text.size() <= width) return text;
    return text.substr(0, width - 3) + "...";
}

}  // namespace

// Builds an array of submission objects, then wraps it with the figures of the run. References use
// 0 for "none" in memory, and are written as null in that case.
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
                               {"extra_stderr", r.extraStderr},
                               {"reference_ms", r.referenceMs > 0 ? json(r.referenceMs) : json(nullptr)},
                               {"machine", r.machine},
                               {"rounds", roundsJson(r.rounds)},
                               {"stopped_early", r.stoppedEarly},
                               {"verdict_reference_ms", r.verdictReferenceMs > 0 ? json(r.verdictReferenceMs) : json(nullptr)},
                               {"first_overhead_pct", orNull(r.firstOverheadPct)},
                               {"judged_at", orNull(r.judgedAt)}});
    }
    json root = {{"reference_ms", report.referenceMs > 0 ? json(report.referenceMs) : json(nullptr)},
                 {"reference_runs", report.referenceRuns},
                 {"jobs", report.jobs},
                 {"judge_build", report.judgeBuild},
                 {"submissions", submissions}};
    // Indents by two spaces and leaves non-ASCII letters unescaped. Without the replace handler,
    // dump would throw on the first invalid UTF-8 byte in a submission's output or name.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

namespace {

// A value of the wrong type makes get throw a json exception, which fromJson turns into its own
// error.
std::optional<int64_t> integer(const json &value) {
    return value.is_null() ? std::nullopt : std::optional<int64_t>(value.get<int64_t>());
}
std::optional<double> number(const json &value) {
    return value.is_null() ? std::nullopt : std::optional<double>(value.get<double>());
}
std::string string(const json &value) { return value.is_null() ? "" : value.get<std::string>(); }

}  // namespace

// Keys read with at are required, and a missing one throws; keys read with value may be absent and
// take the default given there. The result is returned only after every submission has been read,
// so a caller never gets half a report.
GradeReport fromJson(const std::string &text) {
    GradeReport report;
    try {
        json root = json::parse(text);
        report.referenceMs = root.at("reference_ms").is_null() ? 0 : root.at("reference_ms").get<int32_t>();
        report.referenceRuns = root.value("reference_runs", 0);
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
            r.extraStderr = s.value("extra_stderr", std::vector<std::string>{});
            r.referenceMs = s.at("reference_ms").is_null() ? 0 : s.at("reference_ms").get<int32_t>();
            r.machine = s.at("machine").get<std::string>();
            // A report without rounds yields an empty array here, so the loop does not run.
            for (const json &round : s.value("rounds", json::array())) {
                // The braces fill Round by position, so the order must follow the order of its
                // fields.
                r.rounds.push_back({round.at("reference_ms").get<int32_t>(), round.at("time_ms").get<int32_t>(),
                                    round.at("stopped_early").get<bool>()});
            }
            r.stoppedEarly = s.value("stopped_early", false);
            // The default makes an absent key look like a null one, and both give 0; at is reached
            // only when the key exists and holds a value.
            r.verdictReferenceMs = s.value("verdict_reference_ms", json(nullptr)).is_null()
                                       ? 0
                                       : s.at("verdict_reference_ms").get<int32_t>();
            r.firstOverheadPct = integer(s.value("first_overhead_pct", json(nullptr)));
            r.judgedAt = string(s.value("judged_at", json(nullptr)));
            report.submissions.push_back(r);
        }
    } catch (const json::exception &e) {
        // json::exception is the base of the library's parse, type and missing-key errors, so one
        // handler covers malformed text and JSON of another shape.
        throw std::runtime_error(std::string("no es un informe de asignarprev-grade: ") + e.what());
    }
    return report;
}

// Copies the records of each report into one list, checking as it goes, then sorts them and works
// out the reference. An empty list gives a default report.
GradeReport mergeReports(const std::vector<GradeReport> &reports) {
    GradeReport merged;
    std::map<std::string, bool> seen;
    for (const GradeReport &report : reports) {
        // The first non-empty build becomes the one that every later report must match.
        if (merged.judgeBuild.empty()) merged.judgeBuild = report.judgeBuild;
        if (report.judgeBuild != merged.judgeBuild) {
            throw std::runtime_error("los informes vienen de compilaciones distintas del juez (" +
                                     merged.judgeBuild + " y " + report.judgeBuild + ")");
        }
        // Takes the largest value of any report, not the sum: 4 and 8 jobs merge to 8.
        merged.jobs = std::max(merged.jobs, report.jobs);
        merged.referenceRuns = std::max(merged.referenceRuns, report.referenceRuns);
        for (const GradeRecord &record : report.submissions) {
            // Looking up a new name inserts it as false, so only a name met before throws.
            if (seen[record.name]) throw std::runtime_error("la entrega " + record.name + " esta en dos informes");
            seen[record.name] = true;
            merged.submissions.push_back(record);
        }
    }
    // Names are unique by now, so the order does not depend on the order of the reports.
    std::sort(merged.submissions.begin(), merged.submissions.end(),
              [](const GradeRecord &a, const GradeRecord &b) { return a.name < b.name; });
    // Computed from the records and not from each report's own referenceMs, which may differ
    // between runs.
    merged.referenceMs = commonReference(merged.submissions);
    return merged;
}

// Records without a reference are skipped, and 0 in common means that none has been met yet.
// References 0, 120 and 120 give 120; 120 and 130 give 0, as does a list with none.
int32_t commonReference(const std::vector<GradeRecord> &records) {
    int32_t common = 0;
    for (const GradeRecord &record : records) {
        if (record.referenceMs == 0) continue;
        if (common != 0 && common != record.referenceMs) return 0;
        common = record.referenceMs;
    }
    return common;
}

// The values in each row must stay in the order of the header's columns. Rounds, compile log,
// machine and captured output are left to the JSON.
std::string toCsv(const GradeReport &report) {
    std::string csv =
        "name,verdict,overhead_pct,time_ms,cpu_ms,wall_ms,status,signal,limit,case,diagnostic,"
        "extra_lines,warnings,extra_verdict,extra_diagnostic,link_ratio,growth_exponent\n";
    for (const GradeRecord &r : report.submissions) {
        std::string warnings;
        // Warnings share one column, joined by "; ", and are quoted as a whole afterwards.
        for (const std::string &w : r.warnings) warnings += (warnings.empty() ? "" : "; ") + w;
        csv += csvField(r.name) + "," + r.verdict + "," + orEmpty(r.overheadPct) + "," +
               orEmpty(r.timeMs) + "," + orEmpty(r.cpuMs) + "," + orEmpty(r.wallMs) + "," +
               orEmpty(r.status) + "," + orEmpty(r.signal) + "," + r.limit + "," +
               csvField(r.caseTitle) + "," + csvField(r.diagnostic) + "," +
               std::to_string(r.extraLines) + "," + csvField(warnings) + "," + r.extraVerdict + "," +
               csvField(r.extraDiagnostic) + "," + orEmpty(r.linkRatio) + "," +
               orEmpty(r.growthExponent) + "\n";
    }
    return csv;
}

std::string toJunit(const GradeReport &report) {
    int failures = 0;
    // Counted ahead of the loop below because the opening testsuite tag carries the total; both
    // must use the same test for a pass.
    for (const GradeRecord &r : report.submissions) failures += r.verdict == "correcta" ? 0 : 1;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
    xml += "  <testsuite name=\"asignarprev-grade\" tests=\"" +
           std::to_string(report.submissions.size()) + "\" failures=\"" +
           std::to_string(failures) + "\">\n";
    for (const GradeRecord &r : report.submissions) {
        // JUnit times are in seconds: 1234 ms is written as 1.234, and an unset time as 0.000.
        double seconds = static_cast<double>(r.wallMs.value_or(0)) / 1000.0;
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", seconds);
        xml += "    <testcase classname=\"asignarprev\" name=\"" + xmlText(r.name) + "\" time=\"" +
               time + "\"";
        // A pass closes its own tag and skips the failure element; the other branch has to close
        // testcase itself.
        if (r.verdict == "correcta") {
            xml += "/>\n";
            continue;
        }
        std::string message = r.verdict + (r.diagnostic.empty() ? "" : ": " + r.diagnostic);
        xml += ">\n      <failure type=\"" + r.verdict + "\" message=\"" + xmlText(message) +
               "\">" + xmlText(r.caseTitle) + "</failure>\n    </testcase>\n";
    }
    return xml + "  </testsuite>\n</testsuites>\n";
}

// An overhead of 35 reads "35 %", or ">= 35 %" after an early stop. An unset one would read as 0,
// so toTable checks for it first.
std::string overheadText(const GradeRecord &record) {
    return (record.stoppedEarly ? ">= " : "") + std::to_string(record.overheadPct.value_or(0)) + " %";
}

std::string toTable(const GradeReport &report) {
    std::string table;
    char line[512];
    // The header uses the same column widths as the rows below; change both formats together.
    std::snprintf(line, sizeof line, "%-28s %-18s %9s %9s  %-24s %-10s %s\n", "entrega", "veredicto",
                  "sobrecosto", "tiempo", "caso", "extendidas", "diagnostico");
    table += line;
    std::map<std::string, int> counts;
    for (const GradeRecord &r : report.submissions) {
        ++counts[r.verdict];
        std::string overhead = r.overheadPct ? overheadText(r) : "-";
        std::string time = r.timeMs ? std::to_string(*r.timeMs) + " ms" : "-";
        std::string extended = r.extraVerdict.empty() ? "-" : r.extraVerdict;
        // The extended checks' line is shown only when the main diagnostic is empty, so it never
        // hides the main one.
        const std::string &diagnostic = r.diagnostic.empty() ? r.extraDiagnostic : r.diagnostic;
        // The long free texts are cut to fit their columns, and snprintf bounds the row to the
        // buffer.
        std::snprintf(line, sizeof line, "%-28s %-18s %9s %9s  %-24s %-10s %s\n",
                      shorten(r.name, 28).c_str(), r.verdict.c_str(), overhead.c_str(),
                      time.c_str(), shorten(r.caseTitle, 24).c_str(), extended.c_str(),
                      shorten(diagnostic, 60).c_str());
        table += line;
    }
    // A reference of 0 means that the records share none, so no single figure can be printed.
    if (report.referenceMs > 0) {
        table += "Referencia: " + std::to_string(report.referenceMs) + " ms, " + referenceHow(report) + "\n";
    } else {
        table += "Referencia: la de cada entrega (se midieron varias, o ninguna)\n";
    }
    for (const char *verdict : kVerdicts) {
        // Classes with no submissions are left out. The lookup adds a zero entry for them, which
        // nothing reads later.
        if (counts[verdict] == 0) continue;
        std::snprintf(line, sizeof line, "%s: %d\n", verdict, counts[verdict]);
        table += line;
    }
    return table;
}

// An empty file and one that cannot be opened both give "", so a caller that must tell them apart
// has to check separately.
std::string readWhole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool writeWhole(const std::string &path, const std::string &content) {
    // Being beside the target keeps the rename within one file system, where it replaces the old
    // file in one step. The process id keeps two processes writing the same path from sharing a
    // temporary.
    std::string temporary = path + ".tmp." + std::to_string(getpid());
    FILE *file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr) return false;
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // fclose comes first so that the file is closed even after a short write, and because buffered
    // data may fail to reach the disk only then. The rename runs only if both succeeded, so on
    // failure the old file stays as it was.
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace grading
