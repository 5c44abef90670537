/*
 * Turns a GradeReport into JSON, CSV, JUnit XML and a terminal table, reads the JSON back, and
 * joins the reports of several shares. capRecord shortens a record's texts in place, so it has an
 * effect just on what is written after it. toJson and fromJson are two halves of one format and
 * have to change together, while mergeReports works on reports already in memory. The escaping
 * helpers rest on one step, appendPrintable, so that clip measures a text in the same form that
 * printable shows.
 */
#include "reports/reports.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "reports/html.h"
#include "reports/marks.h"
#include "verdicts/classify.h"

namespace grading {

// toTable prints its totals in this order. A verdict that is not listed here would still be
// counted there but get no total line.
const char *const kVerdicts[9] = {"correcta",           "demasiado_lenta", "incorrecta",
                                  "error_de_ejecucion", "limite_excedido", "no_compila",
                                  "sin_veredicto",      "sospechosa",      "sin_solucion"};

const char kUnisolatedNote[] = "Sin aislamiento: las entregas corrieron fuera del sandbox (--sin-aislamiento)";

namespace {

using nlohmann::json;

json orNull(const std::optional<int64_t> &value) { return value ? json(*value) : json(nullptr); }
json orNull(const std::string &text) { return text.empty() ? json(nullptr) : json(text); }
json orNull(const std::optional<double> &value) { return value ? json(*value) : json(nullptr); }
std::string orEmpty(const std::optional<double> &value) {
    if (!value) return "";
    char text[32];
    // Two decimals are written even when they are zeros: 1.5 gives 1.50. snprintf cuts a number
    // too long for the buffer instead of overrunning it.
    std::snprintf(text, sizeof text, "%.2f", *value);
    return text;
}
std::string orEmpty(const std::optional<int64_t> &value) { return value ? std::to_string(*value) : ""; }

json roundsJson(const std::vector<verdicts::Round> &rounds) {
    json list = json::array();
    for (const verdicts::Round &round : rounds) {
        list.push_back(
            {{"reference_ms", round.refMs}, {"time_ms", round.solutionMs}, {"stopped_early", round.stopped}});
    }
    return list;
}

// Untrusted bytes may be any: JSON takes them with invalid UTF-8 replaced.
json text(const std::string &value) { return orNull(value); }

// Says how the class's reference was measured.
std::string referenceHow(const GradeReport &report) {
    // referenceRuns is also 0 when there is no reference at all, so toTable calls this just when
    // referenceMs is above 0.
    if (report.referenceRuns == 0) return "dada con --ref";
    return "mediana de " + std::to_string(report.referenceRuns) +
           " ejecuciones de la solucion del proyecto a la par de la calificacion; las entregas con "
           "rondas se comparan con la suya propia";
}

// Shortens text to width characters for the table.
std::string shorten(const std::string &text, size_t width) {
    // Lengths are in bytes, and width has to be at least 3 or the subtraction below wraps round.
    // With width 28, a text of 30 bytes keeps 25 and gains the dots, 28 in all.
    if (text.size() <= width) return text;
    return text.substr(0, width - 3) + "...";
}

// Appends to out what the terminal shows of the character at text[i] (one
// byte, one UTF-8 sequence, or its escape) and returns the index after it.
size_t appendPrintable(std::string &out, const std::string &text, size_t i) {
    // A backslash is printable but has to go through the escapes: doubled, it cannot be mistaken
    // for the start of one. The two typed characters \n show as \\n, while a line feed shows as
    // \n.
    size_t length = text[i] == '\\' ? 0 : printableSequence(text, i);
    if (length > 0) {
        out.append(text, i, length);
        return i + length;
    }
    switch (text[i]) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default: {
            char escape[8];
            // The cast keeps a negative char from being widened with its sign: byte 0xff gives
            // \xff, four characters and the terminator.
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[i]));
            out += escape;
        }
    }
    return i + 1;
}

// Cuts text where what it shows would pass bytes, ending it with "...": the
// cap holds for its escaped form as well.
void clip(std::string &text, size_t bytes) {
    std::string shown;
    // cut is the last index of text where the shown form still leaves room for the three dots.
    // With bytes at 10 and a text of twelve letters, cut stops at 7 and the eleventh letter passes
    // the cap, leaving seven letters and the dots. A text that shows as exactly 10 is left whole.
    size_t cut = 0;
    for (size_t i = 0; i < text.size();) {
        i = appendPrintable(shown, text, i);
        if (shown.size() > bytes) {
            text = text.substr(0, cut) + "...";
            return;
        }
        if (shown.size() + 3 <= bytes) cut = i;
    }
}

}  // namespace

// Returns how many bytes the printable character at i takes, or 0 when the byte there has to be
// escaped. i must be below text.size().
size_t printableSequence(const std::string &text, size_t i) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0x20 && lead < 0x7f) return 1;
    // Lead bytes c2 to df open two bytes, e0 to ef three and f0 to f4 four. Continuation bytes,
    // the overlong leads c0 and c1, and f5 upwards give 0.
    size_t length = lead >= 0xf5 ? 0 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    // The shift drops the length marker from the lead: a mask of 0x1f remains for two bytes, 0x0f
    // for three and 0x07 for four. For c3 b1 that leaves 3, and 3 << 6 | 0x31 is 0xf1.
    uint32_t code = lead & (0x7fu >> length);
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xc0) != 0x80) return 0;
        code = code << 6 | (next & 0x3fu);
    }
    // The smallest code allowed for each length. For three and four bytes it refuses overlong
    // forms; for two it is 0xa0 and not 0x80, which also shuts out the control characters 0x80 to
    // 0x9f.
    const uint32_t least[] = {0, 0, 0xa0, 0x800, 0x10000};
    bool surrogate = code >= 0xd800 && code < 0xe000;
    // Surrogate halves and the noncharacters U+FFFE and U+FFFF are refused although their bytes
    // follow the pattern, so appendPrintable escapes them byte by byte.
    if (code < least[length] || code > 0x10ffff || surrogate || code == 0xfffe || code == 0xffff) return 0;
    return length;
}

namespace {

std::string escaped(const std::string &text, bool keepLineFeeds) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (keepLineFeeds && text[i] == '\n') {
            out += text[i++];
        } else {
            i = appendPrintable(out, text, i);
        }
    }
    return out;
}

}  // namespace

// Yields one line with no raw control characters. Apply it once: a second pass would double the
// backslashes of the first.
std::string printable(const std::string &text) { return escaped(text, false); }

std::string printableLines(const std::string &text) { return escaped(text, true); }

namespace {

// Returns field as one CSV cell: behind a ' when value (what it shows)
// begins as a formula would, and quoted where it must be.
std::string csvCell(const std::string &field, const std::string &value) {
    // The test looks at the original value because escaping can hide the first character: a
    // leading tab has already become a backslash and a t in field.
    bool formula = !value.empty() && std::strchr("=+-@\t\r", value[0]) != nullptr;
    if (!formula && field.find_first_of(",\"\r\n") == std::string::npos) return field;
    // A formula is quoted even without a comma in it, so =1+1 comes out as "'=1+1". Inner quotes
    // are doubled below: a"b becomes "a""b".
    std::string quoted = formula ? "\"'" : "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

// Escapes before quoting, so a cell stays on one physical line.
std::string csvField(const std::string &value) { return csvCell(printable(value), value); }

// Does no escaping: line feeds stay as they are inside the quotes, and the cell can span several
// lines.
std::string csvText(const std::string &text) { return csvCell(text, text); }

void capRecord(GradeRecord &record) {
    for (std::string *text : {&record.diagnostic, &record.extraDiagnostic, &record.caseTitle}) clip(*text, kTextBytes);
    clip(record.compileLog, kCompileLogBytes);
    for (std::vector<std::string> *lines : {&record.extraOutput, &record.extraStderr}) {
        if (lines->size() > verdicts::kExtraOutputLines) lines->resize(verdicts::kExtraOutputLines);
        for (std::string &line : *lines) clip(line, kTextBytes);
    }
    if (record.warnings.size() > kWarnings) record.warnings.resize(kWarnings);
    for (std::string &warning : record.warnings) clip(warning, kTextBytes);
}

std::string toJson(const GradeReport &report) {
    json submissions = json::array();
    for (const GradeRecord &r : report.submissions) {
        // fromJson reads the keys from name to extra_output with at, so renaming or removing one
        // of them here makes new reports unreadable there.
        submissions.push_back(
            {{"name", r.name},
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
             {"student", text(r.student)},
             {"student_id", text(r.studentId)},
             {"mark", orNull(r.mark)},
             {"max_mark", r.maxMark},
             {"mark_note", orNull(r.markNote)},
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
                 {"isolated", report.isolated},
                 {"graded_at", report.gradedAt},
                 {"host", report.host},
                 {"listing", report.listing},
                 {"shards", {{"count", report.shardCount}, {"held", report.shards}}},
                 {"partial", report.partial},
                 {"submissions", submissions}};
    // Without the replace handler, dump would throw on the first invalid UTF-8 byte, and a
    // submission's texts may hold some. Non-ASCII text is written as it is, since the third
    // argument is false.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

namespace {

// Null means unset; a value of another type, such as a string, throws json::exception, which
// fromJson turns into its own message.
std::optional<int64_t> integer(const json &value) {
    return value.is_null() ? std::nullopt : std::optional<int64_t>(value.get<int64_t>());
}
std::optional<double> number(const json &value) {
    return value.is_null() ? std::nullopt : std::optional<double>(value.get<double>());
}
std::string string(const json &value) { return value.is_null() ? "" : value.get<std::string>(); }
// A field that reports from before it lack reads as null.
const json &optional(const json &object, const char *key) {
    // The function returns a reference, so the null needs static storage; a local one would be
    // gone on return.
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
        report.referenceRuns = root.value("reference_runs", 0);
        report.jobs = root.at("jobs").get<int>();
        report.judgeBuild = root.at("judge_build").get<std::string>();
        report.isolated = root.value("isolated", true);
        report.gradedAt = root.value("graded_at", "");
        report.host = root.value("host", "");
        // A report from before shares were recorded reads as a whole grading
        // of no known folder, which merges with no other.
        report.listing = root.value("listing", "");
        if (root.contains("shards")) {
            report.shardCount = root.at("shards").at("count").get<int>();
            report.shards = root.at("shards").at("held").get<std::vector<int>>();
        }
        report.partial = root.value("partial", false);
        for (const json &s : root.at("submissions")) {
            // A new record for each element, so that the rounds appended below start from an empty
            // list.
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
            // The keys from here to judged_at may be absent, as extra_stderr above may; a missing
            // one leaves an empty, unset, false or zero value.
            r.student = string(optional(s, "student"));
            r.studentId = string(optional(s, "student_id"));
            r.mark = number(optional(s, "mark"));
            r.maxMark = optional(s, "max_mark").is_null() ? 0 : optional(s, "max_mark").get<double>();
            r.markNote = string(optional(s, "mark_note"));
            for (const json &round : s.value("rounds", json::array())) {
                r.rounds.push_back({round.at("reference_ms").get<int32_t>(), round.at("time_ms").get<int32_t>(),
                                    round.at("stopped_early").get<bool>()});
            }
            r.stoppedEarly = s.value("stopped_early", false);
            // Passing null as the default folds a missing key and a null into one test; at is
            // reached just for a real value.
            r.verdictReferenceMs = s.value("verdict_reference_ms", json(nullptr)).is_null()
                                       ? 0
                                       : s.at("verdict_reference_ms").get<int32_t>();
            r.firstOverheadPct = integer(s.value("first_overhead_pct", json(nullptr)));
            r.judgedAt = string(s.value("judged_at", json(nullptr)));
            report.submissions.push_back(r);
        }
    } catch (const json::parse_error &e) {
        // Syntax errors are caught first because parse_error is itself a json::exception; the
        // handler below takes missing keys and wrong types.
        throw std::runtime_error("no es JSON (error en el byte " + std::to_string(e.byte) + ")");
    } catch (const json::exception &) {
        throw std::runtime_error("no es un informe de asignarprev-grade: le falta un campo o uno tiene otro tipo");
    }
    return report;
}

// The result can be merged again: joining three of four shares with partial set, and later that
// report with the fourth, gives one whose partial is false.
GradeReport mergeReports(const std::vector<GradeReport> &reports, bool partial) {
    GradeReport merged;
    if (reports.empty()) throw std::runtime_error("no hay informes que unir");
    merged.judgeBuild = reports[0].judgeBuild;
    merged.listing = reports[0].listing;
    merged.shardCount = reports[0].shardCount;
    // The default share {1} has to go, or the first report holding share 1 would clash with it.
    merged.shards.clear();
    std::map<std::string, bool> seen;
    std::set<std::string> hosts;
    for (const GradeReport &report : reports) {
        merged.isolated = merged.isolated && report.isolated;
        if (report.judgeBuild != merged.judgeBuild) {
            throw std::runtime_error("los informes vienen de compilaciones distintas del juez (" + merged.judgeBuild +
                                     " y " + report.judgeBuild + ")");
        }
        if (report.listing != merged.listing) {
            throw std::runtime_error("los informes son de carpetas de entregas distintas (listados " + merged.listing +
                                     " y " + report.listing + ")");
        }
        if (report.shardCount != merged.shardCount) {
            throw std::runtime_error("los informes son de divisiones distintas: en " +
                                     std::to_string(merged.shardCount) + " y en " + std::to_string(report.shardCount) +
                                     " partes");
        }
        for (int shard : report.shards) {
            if (shard < 1 || shard > merged.shardCount) {
                throw std::runtime_error("un informe dice tener la parte " + shardNames({shard}, merged.shardCount) +
                                         ", que no existe");
            }
            if (std::find(merged.shards.begin(), merged.shards.end(), shard) != merged.shards.end()) {
                throw std::runtime_error("la parte " + shardNames({shard}, merged.shardCount) +
                                         " esta en dos informes");
            }
            merged.shards.push_back(shard);
        }
        merged.jobs = std::max(merged.jobs, report.jobs);
        merged.gradedAt = std::max(merged.gradedAt, report.gradedAt);
        // The set drops repeated names and keeps them sorted, so the joined host text does not
        // depend on the order of the reports.
        if (!report.host.empty()) hosts.insert(report.host);
        merged.referenceRuns = std::max(merged.referenceRuns, report.referenceRuns);
        for (const GradeRecord &record : report.submissions) {
            if (seen[record.name]) throw std::runtime_error("la entrega " + record.name + " esta en dos informes");
            seen[record.name] = true;
            merged.submissions.push_back(record);
        }
    }
    std::sort(merged.shards.begin(), merged.shards.end());
    std::vector<int> missing = missingShards(merged);
    // Gaps can be judged just now, once every report has added its shares. With partial they are
    // accepted and recorded in merged.partial.
    if (!missing.empty() && !partial) {
        throw std::runtime_error("faltan las partes " + shardNames(missing, merged.shardCount) +
                                 " (--parcial une las que hay en un informe parcial)");
    }
    merged.partial = !missing.empty();
    std::sort(merged.submissions.begin(), merged.submissions.end(),
              [](const GradeRecord &a, const GradeRecord &b) { return a.name < b.name; });
    merged.referenceMs = commonReference(merged.submissions);
    for (const std::string &host : hosts) merged.host += (merged.host.empty() ? "" : ", ") + host;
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
        // 0 means no reference and must not count as the least. References of 420, 0 and 380 give
        // "de 380 a 420".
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
    // The header and the row below list the same 22 columns by hand, in the same order; a column
    // added to one has to be added at the same place in the other.
    std::string csv =
        "name,verdict,overhead_pct,time_ms,cpu_ms,wall_ms,status,signal,limit,case,diagnostic,"
        "extra_lines,warnings,extra_verdict,extra_diagnostic,link_ratio,growth_exponent,student,"
        "student_id,mark,max_mark,mark_note\n";
    for (const GradeRecord &r : report.submissions) {
        std::string warnings;
        for (const std::string &w : r.warnings) warnings += (warnings.empty() ? "" : "; ") + w;
        // Numbers go in without csvField, which would put a ' before a negative one and make it
        // text. Strings go through it.
        csv += csvField(r.name) + "," + csvField(r.verdict) + "," + orEmpty(r.overheadPct) + "," + orEmpty(r.timeMs) +
               "," + orEmpty(r.cpuMs) + "," + orEmpty(r.wallMs) + "," + orEmpty(r.status) + "," + orEmpty(r.signal) +
               "," + csvField(r.limit) + "," + csvField(r.caseTitle) + "," + csvField(r.diagnostic) + "," +
               std::to_string(r.extraLines) + "," + csvField(warnings) + "," + csvField(r.extraVerdict) + "," +
               csvField(r.extraDiagnostic) + "," + orEmpty(r.linkRatio) + "," + orEmpty(r.growthExponent) + "," +
               csvField(r.student) + "," + csvField(r.studentId) + "," + (r.mark ? markText(*r.mark) : "") + "," +
               (r.maxMark > 0 ? markText(r.maxMark) : "") + "," + csvField(r.markNote) + "\n";
    }
    return csv;
}

// Each submission becomes two test cases, the judge's and the extended checks', so 30 submissions
// declare 60 tests. The cases are built first because the suite's opening tag carries the failure
// and skip counts.
std::string toJunit(const GradeReport &report) {
    int failures = 0, skipped = 0;
    std::string cases;
    for (const GradeRecord &r : report.submissions) {
        char time[32];
        // Seconds with three decimals, 1234 ms as 1.234; a run without a wall time shows 0.000.
        std::snprintf(time, sizeof time, "%.3f", static_cast<double>(r.wallMs.value_or(0)) / 1000.0);
        std::string open = "    <testcase classname=\"" + htmlEscape(r.name) + "\" name=\"";
        cases += open + "juez\" time=\"" + time + "\">\n";
        if (r.verdict != "correcta") {
            ++failures;
            std::string message = r.verdict + (r.diagnostic.empty() ? "" : ": " + r.diagnostic);
            cases += "      <failure type=\"" + r.verdict + "\" message=\"" + htmlEscape(message) + "\">" +
                     htmlEscape(r.caseTitle) + "</failure>\n";
        }
        cases += "      <system-out>nota " + markShown(r) + (r.markNote.empty() ? "" : ": " + htmlEscape(r.markNote)) +
                 "</system-out>\n    </testcase>\n";
        cases += open + "pruebas extendidas\" time=\"0.000\">\n";
        // An empty extended verdict is skipped and not failed, so it does not add a second failure
        // to a submission the judge turned down.
        if (r.extraVerdict.empty()) {
            ++skipped;
            cases += "      <skipped message=\"no corrieron: solo corren tras la correcta del juez\"/>\n";
        } else if (r.extraVerdict != "correcta") {
            ++failures;
            cases +=
                "      <failure type=\"" + r.extraVerdict + "\" message=\"" + htmlEscape(r.extraDiagnostic) + "\"/>\n";
        }
        cases += "    </testcase>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n"
           "  <testsuite name=\"asignarprev-grade\" tests=\"" +
           std::to_string(2 * report.submissions.size()) + "\" failures=\"" + std::to_string(failures) +
           "\" errors=\"0\" skipped=\"" + std::to_string(skipped) + "\">\n" +
           (report.isolated ? ""
                            : "    <properties><property name=\"aislamiento\" value=\"" + htmlEscape(kUnisolatedNote) +
                                  "\"/></properties>\n") +
           cases + "  </testsuite>\n</testsuites>\n";
}

// With stoppedEarly the figure is a lower bound, as in >= 250 %. An unset overhead would give 0 %,
// so toTable tests for it before calling.
std::string overheadText(const GradeRecord &record) {
    return (record.stoppedEarly ? ">= " : "") + std::to_string(record.overheadPct.value_or(0)) + " %";
}

std::string toTable(const GradeReport &report) {
    std::string table;
    char line[512];
    std::snprintf(line, sizeof line, "%-28s %-18s %9s %9s  %-24s %-10s %-9s %s\n", "entrega", "veredicto", "sobrecosto",
                  "tiempo", "caso", "extendidas", "nota", "diagnostico");
    table += line;
    std::map<std::string, int> counts;
    for (const GradeRecord &r : report.submissions) {
        ++counts[r.verdict];
        std::string overhead = r.overheadPct ? overheadText(r) : "-";
        std::string time = r.timeMs ? std::to_string(*r.timeMs) + " ms" : "-";
        std::string extended = r.extraVerdict.empty() ? "-" : r.extraVerdict;
        // The judge's diagnostic comes first; the extended checks' shows just when it is empty.
        const std::string &diagnostic = r.diagnostic.empty() ? r.extraDiagnostic : r.diagnostic;
        // printable runs before shorten, so the widths are measured on the escaped form and
        // control bytes in a name or diagnostic do not reach the terminal. snprintf cuts a row
        // that would pass the buffer.
        std::snprintf(line, sizeof line, "%-28s %-18s %9s %9s  %-24s %-10s %-9s %s\n",
                      shorten(printable(r.name), 28).c_str(), printable(r.verdict).c_str(), overhead.c_str(),
                      time.c_str(), shorten(printable(r.caseTitle), 24).c_str(), printable(extended).c_str(),
                      markShown(r).c_str(), shorten(printable(diagnostic), 60).c_str());
        table += line;
    }
    if (!report.isolated) table += std::string(kUnisolatedNote) + "\n";
    // A merge of shares with differing references holds 0 here and gets their range instead.
    if (report.referenceMs > 0) {
        table += "Referencia: " + std::to_string(report.referenceMs) + " ms, " + referenceHow(report) + "\n";
    } else {
        table += "Referencia: la de cada entrega (" + referenceSpread(report.submissions) + ")\n";
    }
    if (report.partial) {
        table += "Informe parcial: faltan las partes " + shardNames(missingShards(report), report.shardCount) + "\n";
    }
    for (const char *verdict : kVerdicts) {
        if (counts[verdict] == 0) continue;
        std::snprintf(line, sizeof line, "%s: %d\n", verdict, counts[verdict]);
        table += line;
    }
    return table;
}

namespace {

// Whether c ends a path in a compiler's message: a blank, a separator, or a
// quote (ASCII, or the first byte of a typographic one in UTF-8).
bool endsPath(char c) { return std::string(" \t\n:,;()'\"`\xE2").find(c) != std::string::npos; }

// Whether a path may start at byte at of log: after what ends one, or after
// a typographic quote (three bytes in UTF-8, E2 80 and one more).
bool startsPath(const std::string &log, size_t at) {
    // The last byte of a typographic quote is not in endsPath's list, so the test looks three
    // bytes back for E2 80. The at >= 3 guard keeps at - 3 from wrapping.
    return at == 0 || endsPath(log[at - 1]) || (at >= 3 && log.compare(at - 3, 2, "\xE2\x80") == 0);
}

}  // namespace

// Copies log while leaving out directories at places where a path can start. With folder /tmp/x,
// /tmp/x/a/b.cpp:3 becomes a/b.cpp:3, ./b.cpp becomes b.cpp and /usr/include/stdio.h:27 becomes
// stdio.h:27.
std::string relativeCompileLog(const std::string &log, const std::string &folder) {
    std::string prefix = folder + "/", kept;
    for (size_t at = 0; at < log.size();) {
        bool starts = startsPath(log, at);
        // The folder has to be tried before the general absolute path, which would keep just the
        // last name and lose the a/ of a/b.cpp.
        if (starts && log.compare(at, prefix.size(), prefix) == 0) {
            at += prefix.size();
        } else if (starts && log.compare(at, 2, "./") == 0) {
            at += 2;
        } else if (starts && log[at] == '/') {
            size_t end = at;
            while (end < log.size() && !endsPath(log[end])) ++end;
            // log[at] is a slash, so end is at least at + 1 and rfind finds that slash or a later
            // one of the same path. A path ending in a slash disappears whole.
            size_t slash = log.rfind('/', end - 1);
            at = slash + 1;
        } else {
            kept += log[at++];
        }
    }
    return kept;
}

std::string utcTimestamp(std::time_t time) {
    std::tm utc = {};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string hostName() {
    char host[256] = {};
    // A byte is held back and the array starts zeroed, so a name cut to fit is still terminated. A
    // failed call gives an empty name, which mergeReports leaves out of its host list.
    if (gethostname(host, sizeof host - 1) != 0) return "";
    return host;
}

}  // namespace grading
