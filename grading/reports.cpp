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
                               {"machine", r.machine}});
    }
    json root = {{"reference_ms", report.referenceMs > 0 ? json(report.referenceMs) : json(nullptr)},
                 {"jobs", report.jobs},
                 {"judge_build", report.judgeBuild},
                 {"listing", report.listing},
                 {"shards", {{"count", report.shardCount}, {"held", report.shards}}},
                 {"partial", report.partial},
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

}  // namespace

GradeReport fromJson(const std::string &text) {
    GradeReport report;
    try {
        json root = json::parse(text);
        report.referenceMs = root.at("reference_ms").is_null() ? 0 : root.at("reference_ms").get<int32_t>();
        report.jobs = root.at("jobs").get<int>();
        report.judgeBuild = root.at("judge_build").get<std::string>();
        report.listing = root.at("listing").get<std::string>();
        report.shardCount = root.at("shards").at("count").get<int>();
        report.shards = root.at("shards").at("held").get<std::vector<int>>();
        report.partial = root.at("partial").get<bool>();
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
            report.submissions.push_back(r);
        }
    } catch (const json::exception &e) {
        throw std::runtime_error(std::string("no es un informe de asignarprev-grade: ") + e.what());
    }
    return report;
}

GradeReport mergeReports(const std::vector<GradeReport> &reports, bool partial) {
    GradeReport merged;
    if (reports.empty()) throw std::runtime_error("no hay informes que unir");
    merged.judgeBuild = reports[0].judgeBuild;
    merged.listing = reports[0].listing;
    merged.shardCount = reports[0].shardCount;
    merged.shards.clear();
    std::map<std::string, bool> seen;
    for (const GradeReport &report : reports) {
        if (report.judgeBuild != merged.judgeBuild) {
            throw std::runtime_error("los informes vienen de compilaciones distintas del juez (" +
                                     merged.judgeBuild + " y " + report.judgeBuild + ")");
        }
        if (report.listing != merged.listing) {
            throw std::runtime_error("los informes son de carpetas de entregas distintas (listados " +
                                     merged.listing + " y " + report.listing + ")");
        }
        if (report.shardCount != merged.shardCount) {
            throw std::runtime_error("los informes son de divisiones distintas: en " +
                                     std::to_string(merged.shardCount) + " y en " +
                                     std::to_string(report.shardCount) + " partes");
        }
        for (int shard : report.shards) {
            if (shard < 1 || shard > merged.shardCount) {
                throw std::runtime_error("un informe dice tener la parte " +
                                         shardNames({shard}, merged.shardCount) + ", que no existe");
            }
            if (std::find(merged.shards.begin(), merged.shards.end(), shard) != merged.shards.end()) {
                throw std::runtime_error("la parte " + shardNames({shard}, merged.shardCount) +
                                         " esta en dos informes");
            }
            merged.shards.push_back(shard);
        }
        merged.jobs = std::max(merged.jobs, report.jobs);
        for (const GradeRecord &record : report.submissions) {
            if (seen[record.name]) throw std::runtime_error("la entrega " + record.name + " esta en dos informes");
            seen[record.name] = true;
            merged.submissions.push_back(record);
        }
    }
    std::sort(merged.shards.begin(), merged.shards.end());
    std::vector<int> missing = missingShards(merged);
    if (!missing.empty() && !partial) {
        throw std::runtime_error("faltan las partes " + shardNames(missing, merged.shardCount) +
                                 " (--parcial une las que hay en un informe parcial)");
    }
    merged.partial = !missing.empty();
    std::sort(merged.submissions.begin(), merged.submissions.end(),
              [](const GradeRecord &a, const GradeRecord &b) { return a.name < b.name; });
    merged.referenceMs = commonReference(merged.submissions);
    return merged;
}

std::vector<int> missingShards(const GradeReport &report) {
    std::vector<int> missing;
    for (int shard = 1; shard <= report.shardCount; ++shard) {
        if (std::find(report.shards.begin(), report.shards.end(), shard) == report.shards.end()) {
            missing.push_back(shard);
        }
    }
    return missing;
}

std::string shardNames(const std::vector<int> &shards, int count) {
    std::string names;
    for (int shard : shards) {
        names += (names.empty() ? "" : ", ") + std::to_string(shard) + "/" + std::to_string(count);
    }
    return names;
}

std::string referenceSpread(const std::vector<GradeRecord> &records) {
    int32_t least = 0, most = 0;
    for (const GradeRecord &record : records) {
        if (record.referenceMs == 0) continue;
        least = least == 0 ? record.referenceMs : std::min(least, record.referenceMs);
        most = std::max(most, record.referenceMs);
    }
    if (most == 0) return "ninguna se midio";
    return "de " + std::to_string(least) + " a " + std::to_string(most) +
           " ms: cada veredicto es relativo a la maquina y la carga de su parte";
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
        "extra_lines,warnings,extra_verdict,extra_diagnostic,link_ratio,growth_exponent\n";
    for (const GradeRecord &r : report.submissions) {
        std::string warnings;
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
    for (const GradeRecord &r : report.submissions) failures += r.verdict == "correcta" ? 0 : 1;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
    xml += "  <testsuite name=\"asignarprev-grade\" tests=\"" +
           std::to_string(report.submissions.size()) + "\" failures=\"" +
           std::to_string(failures) + "\">\n";
    for (const GradeRecord &r : report.submissions) {
        double seconds = static_cast<double>(r.wallMs.value_or(0)) / 1000.0;
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", seconds);
        xml += "    <testcase classname=\"asignarprev\" name=\"" + xmlText(r.name) + "\" time=\"" +
               time + "\"";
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

std::string toTable(const GradeReport &report) {
    std::string table;
    char line[512];
    std::snprintf(line, sizeof line, "%-28s %-18s %9s %9s  %-24s %-10s %s\n", "entrega", "veredicto",
                  "sobrecosto", "tiempo", "caso", "extendidas", "diagnostico");
    table += line;
    std::map<std::string, int> counts;
    for (const GradeRecord &r : report.submissions) {
        ++counts[r.verdict];
        std::string overhead = r.overheadPct ? std::to_string(*r.overheadPct) + " %" : "-";
        std::string time = r.timeMs ? std::to_string(*r.timeMs) + " ms" : "-";
        std::string extended = r.extraVerdict.empty() ? "-" : r.extraVerdict;
        const std::string &diagnostic = r.diagnostic.empty() ? r.extraDiagnostic : r.diagnostic;
        std::snprintf(line, sizeof line, "%-28s %-18s %9s %9s  %-24s %-10s %s\n",
                      shorten(r.name, 28).c_str(), r.verdict.c_str(), overhead.c_str(),
                      time.c_str(), shorten(r.caseTitle, 24).c_str(), extended.c_str(),
                      shorten(diagnostic, 60).c_str());
        table += line;
    }
    if (report.referenceMs > 0) {
        std::snprintf(line, sizeof line, "Referencia: %d ms\n", report.referenceMs);
        table += line;
    } else {
        table += "Referencia: la de cada entrega (" + referenceSpread(report.submissions) + ")\n";
    }
    if (report.partial) {
        table += "Informe parcial: faltan las partes " + shardNames(missingShards(report), report.shardCount) +
                 "\n";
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
