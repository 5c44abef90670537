#include "reports/record.h"

#include <unistd.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "reports/similarity_report.h"
#include "reports/text.h"
#include "verdicts/classify.h"

namespace reports {

const std::vector<RecordField> kRecordFields = {
    {"name", field::Word{&GradeRecord::name}, kInCsv},
    {"verdict", field::Class{&GradeRecord::verdict}, kInCsv},
    {"overhead_pct", field::Count{&GradeRecord::overheadPct}, kInCsv},
    {"time_ms", field::Count{&GradeRecord::timeMs}, kInCsv},
    {"cpu_ms", field::Count{&GradeRecord::cpuMs}, kInCsv},
    {"wall_ms", field::Count{&GradeRecord::wallMs}, kInCsv},
    {"status", field::Count{&GradeRecord::status}, kInCsv},
    {"signal", field::Count{&GradeRecord::signal}, kInCsv},
    {"limit", field::Text{&GradeRecord::limit}, kInCsv},
    {"case", field::Text{&GradeRecord::caseTitle}, kInCsv},
    {"diagnostic", field::Text{&GradeRecord::diagnostic}, kInCsv},
    {"extra_lines", field::Whole{&GradeRecord::ownLines}, kInCsv},
    {"warnings", field::Lines{&GradeRecord::warnings}, kInCsv},
    {"compile_log", field::Text{&GradeRecord::compileLog}, 0},
    {"extra_verdict", field::MaybeClass{&GradeRecord::extraVerdict}, kInCsv},
    {"extra_diagnostic", field::Text{&GradeRecord::extraDiagnostic}, kInCsv},
    {"link_ratio", field::Ratio{&GradeRecord::linkRatio}, kInCsv},
    {"growth_exponent", field::Ratio{&GradeRecord::growthExponent}, kInCsv},
    {"extra_output", field::Lines{&GradeRecord::ownOutput}, 0},
    {"extra_stderr", field::Lines{&GradeRecord::ownStderr}, kMayLack},
    {"reference_ms", field::Ms{&GradeRecord::referenceMs}, 0},
    {"machine", field::Word{&GradeRecord::machine}, 0},
    {"student", field::Text{&GradeRecord::student}, kMayLack | kInCsv},
    {"student_id", field::Text{&GradeRecord::studentId}, kMayLack | kInCsv},
    {"mark", field::Mark{&GradeRecord::mark}, kMayLack | kInCsv},
    {"max_mark", field::Points{&GradeRecord::maxMark}, kMayLack | kInCsv},
    {"mark_note", field::Text{&GradeRecord::markNote}, kMayLack | kInCsv},
    {"rounds", field::Rounds{&GradeRecord::rounds}, kMayLack},
    {"stopped_early", field::Flag{&GradeRecord::stoppedEarly}, kMayLack},
    {"verdict_reference_ms", field::Ms{&GradeRecord::verdictReferenceMs}, kMayLack},
    {"first_overhead_pct", field::Count{&GradeRecord::firstOverheadPct}, kMayLack},
    {"judged_at", field::Text{&GradeRecord::judgedAt}, kMayLack},
    {"ungraded_files", field::Lines{&GradeRecord::ungradedFiles}, kMayLack | kInCsv},
    {"solution_candidates", field::Lines{&GradeRecord::solutionCandidates}, kMayLack | kInCsv},
    {"submitted_at", field::Text{&GradeRecord::submittedAt}, kMayLack | kInCsv},
    {"late", field::Flag{&GradeRecord::late}, kMayLack | kInCsv},
    {"late_seconds", field::Count{&GradeRecord::lateSeconds}, kMayLack | kInCsv},
    {"late_penalty", field::Mark{&GradeRecord::latePenalty}, kMayLack | kInCsv},
};

const char kUnisolatedNote[] = "Sin aislamiento: las entregas corrieron fuera del sandbox (--sin-aislamiento)";
const char kPerProcessNote[] =
    "Limites por proceso: sin un cgroup por entrega, la memoria y la CPU se limitaron a cada proceso y no a la "
    "entrega entera";

// Without isolation the answer is false whatever limitedBy holds, so the per-process note and the
// unisolated one do not apply to the same report.
bool limitedPerProcess(const GradeReport &report) { return report.isolated && report.limitedBy == "proceso"; }

// A verdictReferenceMs of 0 counts as not recorded: with 0 and a referenceMs of 400 the result is
// 400, with 380 and 400 it is 380.
int32_t comparedWithMs(const GradeRecord &record) {
    return record.verdictReferenceMs > 0 ? record.verdictReferenceMs : record.referenceMs;
}

namespace {

using nlohmann::json;

// What fromJson says of a JSON document that is not one of its reports.
const char kNotAReport[] = "no es un informe de asignarprev-grade: le falta un campo o uno tiene otro tipo";

// A time in ms, or null for none (0).
json msOrNull(int32_t ms) { return ms > 0 ? json(ms) : json(nullptr); }

template <class T>
json orNull(const std::optional<T> &value) {
    return value ? json(*value) : json(nullptr);
}

// How each kind is written. Untrusted bytes may be any: the JSON takes them
// with invalid UTF-8 replaced when it is dumped.
json written(const GradeRecord &r, const field::Word &f) { return r.*f.member; }
json written(const GradeRecord &r, const field::Class &f) { return verdicts::verdictName(r.*f.member); }
json written(const GradeRecord &r, const field::MaybeClass &f) {
    // The inner parentheses matter: unary * binds tighter than .*, so without them r itself would
    // be dereferenced.
    return r.*f.member ? json(verdicts::verdictName(*(r.*f.member))) : json(nullptr);
}
json written(const GradeRecord &r, const field::Text &f) {
    return (r.*f.member).empty() ? json(nullptr) : json(r.*f.member);
}
json written(const GradeRecord &r, const field::Count &f) { return orNull(r.*f.member); }
json written(const GradeRecord &r, const field::Whole &f) { return r.*f.member; }
json written(const GradeRecord &r, const field::Ratio &f) { return orNull(r.*f.member); }
json written(const GradeRecord &r, const field::Mark &f) { return orNull(r.*f.member); }
json written(const GradeRecord &r, const field::Points &f) { return r.*f.member; }
json written(const GradeRecord &r, const field::Lines &f) { return r.*f.member; }
json written(const GradeRecord &r, const field::Ms &f) { return msOrNull(r.*f.member); }
json written(const GradeRecord &r, const field::Flag &f) { return r.*f.member; }
json written(const GradeRecord &r, const field::Rounds &f) {
    // Starting from an explicit array makes a record without rounds write [] where a default json
    // would write null.
    json list = json::array();
    for (const verdicts::Round &round : r.*f.member) {
        list.push_back(
            {{"reference_ms", round.refMs}, {"time_ms", round.solutionMs}, {"stopped_early", round.stopped}});
    }
    return list;
}

// Thrown for a class's name that is no class's.
struct UnknownClass {};

template <class T>
std::optional<T> orNone(const json &value) {
    return value.is_null() ? std::nullopt : std::optional<T>(value.get<T>());
}

// How each kind is read back from v, which is there (perhaps null); a value
// of another type throws json::exception.
void read(const json &v, GradeRecord &r, const field::Word &f) { r.*f.member = v.get<std::string>(); }
// A name that is no class's is refused as a value of another type is.
verdicts::Verdict classNamed(const json &v) {
    // A value that is not a string, null included, already throws json::exception inside get;
    // UnknownClass covers just the strings that name no class. fromJson turns both into the same
    // message.
    std::optional<verdicts::Verdict> verdict = verdicts::verdictNamed(v.get<std::string>());
    if (!verdict) throw UnknownClass{};
    return *verdict;
}
void read(const json &v, GradeRecord &r, const field::Class &f) { r.*f.member = classNamed(v); }
void read(const json &v, GradeRecord &r, const field::MaybeClass &f) {
    r.*f.member = v.is_null() ? std::nullopt : std::optional<verdicts::Verdict>(classNamed(v));
}
void read(const json &v, GradeRecord &r, const field::Text &f) {
    r.*f.member = v.is_null() ? "" : v.get<std::string>();
}
void read(const json &v, GradeRecord &r, const field::Count &f) { r.*f.member = orNone<int64_t>(v); }
void read(const json &v, GradeRecord &r, const field::Whole &f) { r.*f.member = v.get<int64_t>(); }
void read(const json &v, GradeRecord &r, const field::Ratio &f) { r.*f.member = orNone<double>(v); }
void read(const json &v, GradeRecord &r, const field::Mark &f) { r.*f.member = orNone<double>(v); }
void read(const json &v, GradeRecord &r, const field::Points &f) { r.*f.member = v.is_null() ? 0 : v.get<double>(); }
void read(const json &v, GradeRecord &r, const field::Lines &f) { r.*f.member = v.get<std::vector<std::string>>(); }
void read(const json &v, GradeRecord &r, const field::Ms &f) { r.*f.member = v.is_null() ? 0 : v.get<int32_t>(); }
// Unlike the nullable kinds, a null here throws: a flag may be absent, as stopped_early may, but
// not null.
void read(const json &v, GradeRecord &r, const field::Flag &f) { r.*f.member = v.get<bool>(); }
// Rounds are appended, so r must arrive with an empty list, as the fresh record in recordFrom
// does. A round lacking one of its three keys throws from at.
void read(const json &v, GradeRecord &r, const field::Rounds &f) {
    // Iterating null reads none, as iterating an empty list does.
    for (const json &round : v) {
        (r.*f.member)
            .push_back({round.at("reference_ms").get<int32_t>(), round.at("time_ms").get<int32_t>(),
                        round.at("stopped_early").get<bool>()});
    }
}

json recordJson(const GradeRecord &r) {
    json object = json::object();
    for (const RecordField &f : kRecordFields) {
        // kind has the concrete type held by the variant, so the overload of written is chosen at
        // compile time for each alternative.
        object[f.name] = std::visit([&](const auto &kind) { return written(r, kind); }, f.kind);
    }
    return object;
}

GradeRecord recordFrom(const json &object) {
    GradeRecord r;
    for (const RecordField &f : kRecordFields) {
        // Only an absent key is skipped, which leaves the default that GradeRecord gives the
        // member. A key that is present with null still goes to read, where its kind decides
        // whether null is acceptable.
        if ((f.flags & kMayLack) && !object.contains(f.name)) continue;
        std::visit([&](const auto &kind) { read(object.at(f.name), r, kind); }, f.kind);
    }
    return r;
}

}  // namespace

void capRecord(GradeRecord &record) {
    for (std::string *text : {&record.diagnostic, &record.extraDiagnostic}) clipPrintable(*text, kDiagnosticBytes);
    clipPrintable(record.caseTitle, kTextBytes);
    clipPrintable(record.compileLog, kCompileLogBytes);
    for (std::vector<std::string> *lines : {&record.ownOutput, &record.ownStderr}) {
        if (lines->size() > verdicts::kOwnLinesKept) lines->resize(verdicts::kOwnLinesKept);
        for (std::string &line : *lines) clipPrintable(line, kTextBytes);
    }
    if (record.warnings.size() > kWarnings) record.warnings.resize(kWarnings);
    for (std::string &warning : record.warnings) clipPrintable(warning, kTextBytes);
}

std::string toJson(const GradeReport &report) {
    json submissions = json::array();
    for (const GradeRecord &r : report.submissions) submissions.push_back(recordJson(r));
    json root = {{"reference_ms", msOrNull(report.referenceMs)},
                 {"reference_runs", report.referenceRuns},
                 {"jobs", report.jobs},
                 {"judge_build", report.judgeBuild},
                 {"isolated", report.isolated},
                 {"limited_by", report.limitedBy.empty() ? json(nullptr) : json(report.limitedBy)},
                 {"graded_at", report.gradedAt},
                 {"host", report.host},
                 {"listing", report.listing},
                 {"shards", {{"count", report.shardCount}, {"held", report.shards}}},
                 {"partial", report.partial},
                 {"submissions", submissions}};
    if (report.similarity) root["similarity"] = similarityJson(*report.similarity);
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

GradeReport fromJson(const std::string &text) {
    GradeReport report;
    try {
        json root = json::parse(text);
        report.referenceMs = root.at("reference_ms").is_null() ? 0 : root.at("reference_ms").get<int32_t>();
        report.referenceRuns = root.value("reference_runs", 0);
        report.jobs = root.at("jobs").get<int>();
        report.judgeBuild = root.at("judge_build").get<std::string>();
        report.isolated = root.value("isolated", true);
        if (root.contains("limited_by") && !root.at("limited_by").is_null()) {
            report.limitedBy = root.at("limited_by").get<std::string>();
        }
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
        for (const json &s : root.at("submissions")) report.submissions.push_back(recordFrom(s));
        if (root.contains("similarity")) report.similarity = similarityFrom(root.at("similarity"));
    } catch (const json::parse_error &e) {
        throw std::runtime_error("no es JSON (error en el byte " + std::to_string(e.byte) + ")");
    } catch (const json::exception &) {
        throw std::runtime_error(kNotAReport);
    } catch (const UnknownClass &) {
        throw std::runtime_error(kNotAReport);
    }
    return report;
}

std::string utcTimestamp(std::time_t time) {
    std::tm utc = {};
    // gmtime_r fills the local utc, so calls from several threads do not share a buffer as they
    // would with gmtime.
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string hostName() {
    char host[256] = {};
    // POSIX does not promise a terminator when the name is cut; the zeroed array and the byte held
    // back guarantee one.
    if (gethostname(host, sizeof host - 1) != 0) return "";
    return host;
}

}  // namespace reports
