// The record's one table of fields, which drives the JSON both ways and the
// CSV's columns, and the page's style, script and threshold.
#include "reports/record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>

#include "harness/verdict.h"
#include "reports/csv.h"
#include "reports/html.h"

namespace {

using reports::GradeRecord;
using reports::GradeReport;
using reports::RecordField;

// The exact text fromJson must throw when a required field is missing. The test that erases a
// field compares it character by character, while the tests of null and of unknown classes check
// only the exception's type.
const char kNotAReport[] = "no es un informe de asignarprev-grade: le falta un campo o uno tiene otro tipo";

// Opens in binary so that no line ending is translated, which the byte-for-byte comparison of the
// page needs. A file that can't be opened gives an empty string, not an error, so callers must
// check for it where that matters.
std::string fileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A record with every member away from its default.
GradeRecord everyFieldSet() {
    GradeRecord r;
    r.name = "Ana/sol.c";
    r.verdict = verdicts::Verdict::kDemasiadoLenta;
    r.overheadPct = 95;
    r.timeMs = 9750;
    r.cpuMs = 9600;
    r.wallMs = 10010;
    r.status = 0;
    r.signal = 9;
    r.limit = "tiempo";
    r.caseTitle = "Caso grande";
    r.diagnostic = "lenta, \"mucho\"";
    r.ownLines = 3;
    r.warnings = {"define malloc", "=1+1"};
    r.compileLog = "sol.c:1: aviso\n";
    r.extraVerdict = verdicts::Verdict::kCorrecta;
    r.extraDiagnostic = "bien";
    r.linkRatio = 1.255;
    r.growthExponent = 2.0;
    r.ownOutput = {"hola"};
    r.ownStderr = {"error"};
    r.referenceMs = 5000;
    r.machine = "aula-3";
    r.student = "Ana Perez";
    r.studentId = "1234567";
    r.mark = 5.5;
    r.maxMark = 10;
    r.markNote = "revisar a mano";
    r.rounds = {{5100, 9300}, {5000, 19000, true}};
    r.stoppedEarly = true;
    r.verdictReferenceMs = 5100;
    r.firstOverheadPct = 82;
    r.judgedAt = "2026-12-22T22:53:04Z";
    r.ungradedFiles = {"prueba.c: define main"};
    r.solutionCandidates = {"a.c", "b.c"};
    r.submittedAt = "Friday, 18 December 2026, 10:02 AM";
    r.late = true;
    r.lateSeconds = 120;
    r.latePenalty = 1;
    return r;
}

GradeReport reportOf(const GradeRecord &record) {
    GradeReport report;
    report.judgeBuild = "b";
    report.submissions = {record};
    return report;
}

TEST(RecordFields, AreTheSchemasFieldsInItsOrder) {
    nlohmann::json schema = nlohmann::json::parse(fileText(ASIGNARPREV_SOURCE_DIR "/reports/report.schema.json"));
    std::vector<std::string> names;
    for (const RecordField &f : reports::kRecordFields) names.push_back(f.name);
    EXPECT_EQ(names, schema["properties"]["submissions"]["items"]["required"].get<std::vector<std::string>>());
}

TEST(RecordFields, NameEachMemberOnceUnderANameOfItsOwn) {
    const std::vector<RecordField> &fields = reports::kRecordFields;
    for (size_t a = 0; a < fields.size(); ++a) {
        for (size_t b = a + 1; b < fields.size(); ++b) {
            EXPECT_STRNE(fields[a].name, fields[b].name);
            bool sameMember = std::visit(
                [](const auto &x, const auto &y) {
                    if constexpr (std::is_same_v<decltype(x.member), decltype(y.member)>) return x.member == y.member;
                    return false;
                },
                fields[a].kind, fields[b].kind);
            EXPECT_FALSE(sameMember) << fields[a].name << " and " << fields[b].name << " hold one member";
        }
    }
}

TEST(RecordFields, ARecordWithEveryFieldSetOrNoneReadsBackAsWritten) {
    for (const GradeRecord &record : {everyFieldSet(), GradeRecord{}}) {
        std::string json = reports::toJson(reportOf(record));
        EXPECT_EQ(reports::toJson(reports::fromJson(json)), json);
    }
}

TEST(RecordFields, TheCsvHasItsColumnsInTheirOrderAndFormats) {
    std::string csv = reports::toCsv(reportOf(everyFieldSet()));
    EXPECT_EQ(csv,
              "name,verdict,overhead_pct,time_ms,cpu_ms,wall_ms,status,signal,limit,case,diagnostic,"
              "extra_lines,warnings,extra_verdict,extra_diagnostic,link_ratio,growth_exponent,student,"
              "student_id,mark,max_mark,mark_note,ungraded_files,solution_candidates,submitted_at,late,late_seconds,"
              "late_penalty\n"
              "Ana/sol.c,demasiado_lenta,95,9750,9600,10010,0,9,tiempo,Caso grande,\"lenta, \"\"mucho\"\"\",3,"
              "define malloc; =1+1,correcta,bien,1.25,2.00,Ana Perez,1234567,5.5,10,revisar a mano,"
              "prueba.c: define main,a.c; b.c,\"Friday, 18 December 2026, 10:02 AM\",true,120,1\n");
    // A record always has a class: one not yet judged has none of its own.
    EXPECT_EQ(reports::toCsv(reportOf(GradeRecord{})).substr(csv.find('\n') + 1),
              ",sin_veredicto,,,,,,,,,,0,,,,,,,,,,,,,,false,,\n");
}

// Each TEST_P below runs once for each entry of kRecordFields, so a new field is covered without
// touching the tests.
class EachField : public ::testing::TestWithParam<RecordField> {};

// Returns record with the member of field set back to its default.
GradeRecord withDefault(GradeRecord record, const RecordField &field) {
    // Each kind holds a pointer to a member of GradeRecord, of a type of its own, so the generic
    // lambda is compiled once per kind and copies that one member from a fresh record. The record
    // came in by value, so the caller's stays as it was.
    std::visit([&](const auto &kind) { record.*kind.member = GradeRecord{}.*kind.member; }, field.kind);
    return record;
}

TEST_P(EachField, LeftOutReadsAsItsDefaultWhereOlderReportsLackItAndIsRefusedElsewhere) {
    const RecordField &field = GetParam();
    nlohmann::json json = nlohmann::json::parse(reports::toJson(reportOf(everyFieldSet())));
    json["submissions"][0].erase(field.name);
    if (field.flags & reports::kMayLack) {
        EXPECT_EQ(reports::toJson(reports::fromJson(json.dump())),
                  reports::toJson(reportOf(withDefault(everyFieldSet(), field))));
    } else {
        try {
            reports::fromJson(json.dump());
            FAIL() << "read without " << field.name;
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), kNotAReport);
        }
    }
}

// Null reads as none for the kinds that write none as null, and for the
// marks' maximum and the rounds; a name, a count of lines, a list of lines
// and a flag are never null.
TEST_P(EachField, NullReadsAsItsDefaultWhereTheKindAllowsIt) {
    const RecordField &field = GetParam();
    nlohmann::json json = nlohmann::json::parse(reports::toJson(reportOf(everyFieldSet())));
    json["submissions"][0][field.name] = nullptr;
    bool refused = std::holds_alternative<reports::field::Word>(field.kind) ||
                   std::holds_alternative<reports::field::Class>(field.kind) ||
                   std::holds_alternative<reports::field::Whole>(field.kind) ||
                   std::holds_alternative<reports::field::Lines>(field.kind) ||
                   std::holds_alternative<reports::field::Flag>(field.kind);
    if (refused) {
        EXPECT_THROW(reports::fromJson(json.dump()), std::runtime_error);
    } else {
        EXPECT_EQ(reports::toJson(reports::fromJson(json.dump())),
                  reports::toJson(reportOf(withDefault(everyFieldSet(), field))));
    }
}

INSTANTIATE_TEST_SUITE_P(Record, EachField, ::testing::ValuesIn(reports::kRecordFields),
                         [](const ::testing::TestParamInfo<RecordField> &info) {
                             return std::string(info.param.name);
                         });

// A class's name is read back only when it is one of the classes.
TEST(Record, AClassThatIsNoneOfTheClassesIsRefused) {
    for (const char *field : {"verdict", "extra_verdict"}) {
        nlohmann::json json = nlohmann::json::parse(reports::toJson(reportOf(everyFieldSet())));
        json["submissions"][0][field] = "aprobada";
        EXPECT_THROW(reports::fromJson(json.dump()), std::runtime_error) << field;
    }
}

TEST(Page, HoldsItsStyleAndScriptFilesByteForByte) {
    std::string html = reports::toHtml(reportOf(everyFieldSet()));
    std::string style = fileText(ASIGNARPREV_SOURCE_DIR "/reports/page.css");
    std::string script = fileText(ASIGNARPREV_SOURCE_DIR "/reports/page.js");
    ASSERT_FALSE(style.empty());
    ASSERT_FALSE(script.empty());
    EXPECT_NE(html.find("<style>\n" + style + ".v-"), std::string::npos);
    EXPECT_NE(html.find("\">\n" + script + "</script>\n</body>"), std::string::npos);
}

// Counts the places of needle in text.
size_t countOf(const std::string &text, const std::string &needle) {
    size_t count = 0;
    // Moves on by one character after each match, so overlapping matches count: "aa" is found
    // twice in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

TEST(Page, EachRowsDetailsAreMarkupInANoscriptThatNoTextOfASubmissionCloses) {
    reports::GradeReport report = reportOf(everyFieldSet());
    report.submissions[0].diagnostic = "</noscript><script>alert(1)</script>";
    report.submissions.push_back(report.submissions[0]);
    std::string html = reports::toHtml(report);
    EXPECT_EQ(countOf(html, "<td><noscript><details>"), 2u);
    EXPECT_EQ(countOf(html, "</noscript>"), 2u);
    EXPECT_EQ(countOf(html, "</details></noscript></td></tr>"), 2u);
    EXPECT_NE(html.find("&lt;/noscript&gt;&lt;script&gt;"), std::string::npos);
}

TEST(Page, TheRoundsNameTheSingleRunOnlyWhereThereWasOne) {
    GradeRecord record = everyFieldSet();
    EXPECT_NE(reports::toHtml(reportOf(record)).find("(primera ejecución: 82 %; comparada con 5100 ms)"),
              std::string::npos);
    record.firstOverheadPct.reset();
    std::string html = reports::toHtml(reportOf(record));
    EXPECT_NE(html.find("con la solución del proyecto</b> (comparada con 5100 ms)"), std::string::npos);
    EXPECT_EQ(html.find("primera ejecución"), std::string::npos);
}

TEST(Page, TheThresholdIsTheVerdictsOwn) {
    std::string html = reports::toHtml(reportOf(everyFieldSet()));
    std::string threshold = std::to_string(harness::kThresholdPct);
    EXPECT_NE(html.find("<script data-umbral=\"" + threshold + "\">"), std::string::npos);
    EXPECT_NE(html.find("la línea marca el umbral de " + threshold + " %."), std::string::npos);
    EXPECT_EQ(html.find("80.5"), std::string::npos);
}

TEST(Page, TheScriptNamesEveryColumnItReadsByAHeadOfTheTable) {
    std::string html = reports::toHtml(reportOf(everyFieldSet()));
    std::string script = html.substr(html.find("<script"));
    EXPECT_FALSE(std::regex_search(script, std::regex(R"(key\([a-z]+, *[0-9]|cells\[[0-9])"))) << script;
    std::regex named(R"(key\([a-z]+, '([^']+)'\))");
    int names = 0;
    for (std::sregex_iterator it(script.begin(), script.end(), named), end; it != end; ++it, ++names) {
        EXPECT_NE(html.find("\">" + (*it)[1].str() + "</th>"), std::string::npos) << (*it)[1];
    }
    EXPECT_GE(names, 4);
}

}  // namespace
