// The reports' forms of hostile and flooded records: every text escaped
// where it lands, and a class of flooded submissions kept small.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "reports/csv.h"
#include "reports/html.h"
#include "reports/identity.h"
#include "reports/junit.h"
#include "reports/record.h"
#include "reports/table.h"
#include "reports/text.h"
#include "run/files.h"
#include "verdicts/classify.h"

namespace {

reports::GradeReport hostileReport() {
    reports::GradeReport report;
    report.referenceMs = 5000;
    reports::GradeRecord record;
    record.name = "<script>alert(\"x\")</script>, & \x01\xff.c";
    record.verdict = verdicts::Verdict::kIncorrecta;
    record.diagnostic = "linea \"uno\"\ny, dos";
    record.status = 1;
    report.submissions.push_back(record);
    return report;
}

TEST(Reports, JsonKeepsHostileTextsAsTextAndUnsetFiguresAsNull) {
    nlohmann::json json = nlohmann::json::parse(reports::toJson(hostileReport()));
    const nlohmann::json &row = json["submissions"][0];
    EXPECT_EQ(json["reference_ms"], 5000);
    EXPECT_EQ(row["diagnostic"], "linea \"uno\"\ny, dos");
    EXPECT_TRUE(row["overhead_pct"].is_null());
    EXPECT_TRUE(row["limit"].is_null());
    EXPECT_EQ(row["status"], 1);
}

TEST(Reports, CsvQuotesFieldsWithCommasAndQuotesAndEscapesLineFeeds) {
    std::string csv = reports::toCsv(hostileReport());
    EXPECT_NE(csv.find(",\"linea \"\"uno\"\"\\ny, dos\","), std::string::npos) << csv;
}

TEST(Reports, JunitEscapesMarkupAndBytesXmlCannotHold) {
    std::string xml = reports::toJunit(hostileReport());
    EXPECT_NE(xml.find("name=\"&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;, &amp; \\x01\\xff.c\""),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("<script>"), std::string::npos);
}

// A CI server's parser reads the suite's duration and start from these two.
TEST(Reports, JunitSuiteHasItsTimeAndTimestamp) {
    reports::GradeReport report;
    report.gradedAt = "2026-12-22T21:05:09Z";
    for (int64_t ms : {1250, 2500}) {
        reports::GradeRecord r;
        r.name = std::to_string(ms) + ".c";
        r.wallMs = ms;
        report.submissions.push_back(r);
    }
    std::string xml = reports::toJunit(report);
    EXPECT_NE(xml.find("skipped=\"2\" time=\"3.750\" timestamp=\"2026-12-22T21:05:09\">"), std::string::npos) << xml;
    report.gradedAt.clear();
    EXPECT_NE(reports::toJunit(report).find("time=\"3.750\">"), std::string::npos);
}

TEST(Reports, HtmlShowsHostileTextsAsText) {
    std::string html = reports::toHtml(hostileReport());
    EXPECT_EQ(html.find("<script>alert"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"), std::string::npos);
}

TEST(Reports, AStoppedRunsOverheadIsALowerBoundInTheTableAndThePage) {
    reports::GradeReport report = hostileReport();
    report.submissions[0].verdict = verdicts::Verdict::kDemasiadoLenta;
    report.submissions[0].overheadPct = 81;
    report.submissions[0].stoppedEarly = true;
    EXPECT_NE(reports::toTable(report).find(">= 81 %"), std::string::npos) << reports::toTable(report);
    EXPECT_NE(reports::toHtml(report).find("&gt;= 81 %"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(reports::toJson(report))["submissions"][0]["stopped_early"], true);
}

TEST(Reports, JsonReadsBackWhatItWrote) {
    reports::GradeReport report = hostileReport();
    report.judgeBuild = "b";
    report.listing = "l";
    report.shardCount = 4;
    report.shards = {2, 4};
    report.partial = true;
    report.submissions[0].linkRatio = 1.25;
    report.submissions[0].rounds = {{5100, 9300}, {5000, 19000, true}};
    report.submissions[0].firstOverheadPct = 81;
    report.submissions[0].judgedAt = "2026-12-22T22:53:04Z";
    report.referenceRuns = 15;
    EXPECT_EQ(reports::toJson(reports::fromJson(reports::toJson(report))), reports::toJson(report));
    EXPECT_THROW(reports::fromJson("{\"jobs\": 1}"), std::runtime_error);
}

TEST(Reports, WriteWholeFailsOnAFolderThatCannotHoldIt) {
    EXPECT_FALSE(run::writeWhole("/nonexistent-folder/r.json", "{}"));
}

/*
 * A text and what an escaping function makes of it: printable for the
 * terminal and the text reports, csvField for a CSV cell.
 */
struct EscapeCase {
    std::string (*escape)(const std::string &);
    const char *text;
    const char *shown;
};

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, ShowsControlsEscapedAndNoFormula) {
    EXPECT_EQ(GetParam().escape(GetParam().text), GetParam().shown);
}

const auto printable = reports::printable;
const auto csv = reports::csvField;

INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeTest,
    ::testing::Values(
        EscapeCase{printable, "sol.c", "sol.c"},
        EscapeCase{printable, "Jos\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb3", "Jos\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb3"},
        EscapeCase{printable, "\x1b[2J\x1b]0;x\x07", "\\x1b[2J\\x1b]0;x\\x07"},
        EscapeCase{printable, "a\nb\tc\rd", "a\\nb\\tc\\rd"}, EscapeCase{printable, "a\\n", "a\\\\n"},
        EscapeCase{printable, "\x7f", "\\x7f"},
        EscapeCase{printable,
                   "\xc2\x9b"
                   "31m",
                   "\\xc2\\x9b"
                   "31m"},                                         // C1 CSI
        EscapeCase{printable, "\xff\xc3", "\\xff\\xc3"},           // not UTF-8, cut
        EscapeCase{printable, "\xc0\xaf", "\\xc0\\xaf"},           // overlong
        EscapeCase{printable, "\xed\xa0\x80", "\\xed\\xa0\\x80"},  // surrogate
        EscapeCase{printable, "\xef\xbf\xbf", "\\xef\\xbf\\xbf"},  // non-character
        EscapeCase{csv, "sol.c", "sol.c"}, EscapeCase{csv, "", ""}, EscapeCase{csv, "=1+1", "\"'=1+1\""},
        EscapeCase{csv, "+1", "\"'+1\""}, EscapeCase{csv, "-1", "\"'-1\""},
        EscapeCase{csv, "@SUM(A1)", "\"'@SUM(A1)\""}, EscapeCase{csv, "\tx", "\"'\\tx\""},
        EscapeCase{csv, "\rx", "\"'\\rx\""}, EscapeCase{csv, "a=1", "a=1"}, EscapeCase{csv, "a,b", "\"a,b\""},
        EscapeCase{csv, "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""}, EscapeCase{csv, "\x1b[2J", "\\x1b[2J"}));

TEST(Reports, TableAndProgressShowNoControlCharacters) {
    reports::GradeReport report = hostileReport();
    report.submissions[0].caseTitle = "\x1b]0;titulo\x07";
    std::string table = reports::toTable(report);
    for (char c : table) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << table;
    EXPECT_NE(table.find("\\x1b]0;titulo\\x07"), std::string::npos) << table;
}

// A submission that printed and wrote all it could: every text long.
reports::GradeRecord floodedRecord(char fill) {
    reports::GradeRecord record;
    record.name = "inunda.c";
    record.verdict = verdicts::Verdict::kLimiteExcedido;
    record.caseTitle = record.diagnostic = record.extraDiagnostic = std::string(1 << 20, fill);
    record.compileLog = std::string(16 << 20, fill);
    record.ownOutput.assign(100, std::string(1 << 20, fill));
    record.warnings.assign(100, std::string(1 << 20, fill));
    return record;
}

TEST(Reports, CapsKeepWhatOneSubmissionAddsSmall) {
    reports::GradeRecord record = floodedRecord('x');
    reports::capRecord(record);
    EXPECT_EQ(record.diagnostic.size(), reports::kDiagnosticBytes);
    EXPECT_EQ(record.diagnostic.substr(record.diagnostic.size() - 3), "...");
    EXPECT_EQ(record.caseTitle.size(), reports::kTextBytes);
    EXPECT_EQ(record.extraDiagnostic.size(), reports::kDiagnosticBytes);
    EXPECT_EQ(record.compileLog.size(), reports::kCompileLogBytes);
    EXPECT_EQ(record.ownOutput.size(), verdicts::kOwnLinesKept);
    EXPECT_EQ(record.ownOutput[0].size(), reports::kTextBytes);
    EXPECT_EQ(record.warnings.size(), reports::kWarnings);
    EXPECT_EQ(record.warnings[0].size(), reports::kTextBytes);
    reports::GradeRecord small;
    small.diagnostic = std::string(reports::kDiagnosticBytes, 'x');
    reports::capRecord(small);
    EXPECT_EQ(small.diagnostic, std::string(reports::kDiagnosticBytes, 'x'));
}

// A text cut to its cap ends before a word that would be cut, unless that
// leaves less than half of it: no word is cut in the middle.
struct ClipCase {
    const char *text;
    size_t width;
    const char *clipped;
};

class ClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, CutsBetweenWords) {
    std::string text = GetParam().text;
    EXPECT_EQ(reports::clipCharacters(text, GetParam().width), GetParam().clipped);
    reports::clipPrintable(text, GetParam().width);
    EXPECT_EQ(text, GetParam().clipped);
}

INSTANTIATE_TEST_SUITE_P(Texts, ClipTest,
                         ::testing::Values(ClipCase{"nunca se escribio; debia apuntar", 24, "nunca se escribio;..."},
                                           ClipCase{"nunca se escribio", 17, "nunca se escribio"},
                                           ClipCase{"nunca se escribio", 16, "nunca se..."},
                                           ClipCase{"a desbordamiento", 12, "a desbord..."},
                                           ClipCase{"uno dos", 6, "uno..."}));

// A class of 500 that all flood every text, with letters and with escape
// characters (which JSON writes in six bytes each): every report under 6 MB.
TEST(Reports, AClassOf500FloodedSubmissionsStaysAFewMegabytes) {
    for (char fill : {'x', '\x1b'}) {
        reports::GradeReport report;
        report.judgeBuild = "b";
        reports::GradeRecord record = floodedRecord(fill);
        reports::capRecord(record);
        for (int i = 0; i < 500; ++i) {
            record.name = "entrega" + std::to_string(i) + ".c";
            report.submissions.push_back(record);
        }
        size_t json = reports::toJson(report).size(), html = reports::toHtml(report).size();
        size_t csv = reports::toCsv(report).size(), junit = reports::toJunit(report).size();
        std::printf("fill 0x%02x: json %zu, html %zu, csv %zu, junit %zu bytes\n", fill, json, html, csv, junit);
        for (size_t size : {json, html, csv, junit}) EXPECT_LT(size, 6u << 20);
    }
}

TEST(Reports, HtmlSaysWhenAndWhereAndGivesEveryVerdictItsColour) {
    reports::GradeReport report = hostileReport();
    report.gradedAt = "2026-12-22T21:05:09Z";
    report.host = "<b>aula</b>";
    report.judgeBuild = "0123abcd";
    std::string html = reports::toHtml(report);
    EXPECT_NE(html.find("calificadas el 2026-12-22 a las 21:05 UTC en &lt;b&gt;aula&lt;/b&gt;"), std::string::npos);
    EXPECT_LT(html.find("<h1>"), html.find("calificadas el"));
    EXPECT_GT(html.find("0123abcd"), html.find("</table>"));  // the build, at the foot only
    for (const verdicts::VerdictClass &row : verdicts::kVerdictClasses) {
        EXPECT_NE(html.find(".v-" + std::string(row.name) + " { --c: #"), std::string::npos) << row.name;
    }
    EXPECT_NE(html.find("<tr class=\"v-incorrecta\""), std::string::npos);
}

}  // namespace
