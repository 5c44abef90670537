// The grader's pure parts: finding submissions and writing the reports.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "grade.h"
#include "html.h"
#include "reports.h"
#include "submissions.h"

namespace {

namespace fs = std::filesystem;

class SubmissionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("entregas-" + std::to_string(getpid()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void put(const std::string &path) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << "x";
    }
    fs::path root;
};

TEST_F(SubmissionsTest, FilesFoldersAndOddShapesAreNamedAsExported) {
    put("b.c");
    put("a con espacio.cpp");
    put("notas.txt");
    put("Ana_123/entrega/sol.cc");
    put("Luis/uno.c");
    put("Luis/dos.cxx");
    put("Vacia/leeme.txt");
    std::vector<grading::Submission> found = grading::findSubmissions(root);
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0].name, "Ana_123/entrega");
    EXPECT_EQ(found[0].file, root / "Ana_123/entrega/sol.cc");
    EXPECT_EQ(found[1].name, "Luis");
    EXPECT_TRUE(found[1].file.empty());
    EXPECT_EQ(found[1].found, (std::vector<std::string>{"dos.cxx", "uno.c"}));
    EXPECT_EQ(found[2].name, "Vacia");
    EXPECT_TRUE(found[2].file.empty());
    EXPECT_TRUE(found[2].found.empty());
    EXPECT_EQ(found[3].name, "a con espacio.cpp");
    EXPECT_EQ(found[4].name, "b.c");
}

TEST_F(SubmissionsTest, AMissingFolderThrows) {
    EXPECT_THROW(grading::findSubmissions(root / "no"), fs::filesystem_error);
}

grading::GradeReport hostileReport() {
    grading::GradeReport report;
    report.referenceMs = 5000;
    grading::GradeRecord record;
    record.name = "<script>alert(\"x\")</script>, & \x01\xff.c";
    record.verdict = "incorrecta";
    record.diagnostic = "linea \"uno\"\ny, dos";
    record.status = 1;
    report.submissions.push_back(record);
    return report;
}

TEST(Reports, JsonKeepsHostileTextsAsTextAndUnsetFiguresAsNull) {
    nlohmann::json json = nlohmann::json::parse(grading::toJson(hostileReport()));
    const nlohmann::json &row = json["submissions"][0];
    EXPECT_EQ(json["reference_ms"], 5000);
    EXPECT_EQ(row["diagnostic"], "linea \"uno\"\ny, dos");
    EXPECT_TRUE(row["overhead_pct"].is_null());
    EXPECT_TRUE(row["limit"].is_null());
    EXPECT_EQ(row["status"], 1);
}

TEST(Reports, CsvQuotesFieldsWithCommasQuotesAndLineFeeds) {
    std::string csv = grading::toCsv(hostileReport());
    EXPECT_NE(csv.find(",\"linea \"\"uno\"\"\ny, dos\","), std::string::npos) << csv;
}

TEST(Reports, JunitEscapesMarkupAndDropsBytesXmlCannotHold) {
    std::string xml = grading::toJunit(hostileReport());
    EXPECT_NE(xml.find("name=\"&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;, &amp; ??.c\""),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("<script>"), std::string::npos);
}

TEST(Reports, HtmlShowsHostileTextsAsText) {
    std::string html = grading::toHtml(hostileReport());
    EXPECT_EQ(html.find("<script>alert"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"), std::string::npos);
}

TEST(Reports, AStoppedRunsOverheadIsALowerBoundInTheTableAndThePage) {
    grading::GradeReport report = hostileReport();
    report.submissions[0].verdict = "demasiado_lenta";
    report.submissions[0].overheadPct = 81;
    report.submissions[0].stoppedEarly = true;
    EXPECT_NE(grading::toTable(report).find(">= 81 %"), std::string::npos) << grading::toTable(report);
    EXPECT_NE(grading::toHtml(report).find("&gt;= 81 %"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(grading::toJson(report))["submissions"][0]["stopped_early"], true);
}

TEST(Reports, MergeJoinsShardsByNameAndRefusesAnotherBuild) {
    grading::GradeReport a, b;
    a.judgeBuild = b.judgeBuild = "x";
    a.submissions.push_back({});
    a.submissions[0].name = "z.c";
    a.submissions[0].referenceMs = 5000;
    b.submissions.push_back({});
    b.submissions[0].name = "a.c";
    b.submissions[0].referenceMs = 6000;
    grading::GradeReport merged = grading::mergeReports({a, b});
    ASSERT_EQ(merged.submissions.size(), 2u);
    EXPECT_EQ(merged.submissions[0].name, "a.c");
    EXPECT_EQ(merged.referenceMs, 0);  // two machines' references: none is the report's
    b.judgeBuild = "y";
    EXPECT_THROW(grading::mergeReports({a, b}), std::runtime_error);
}

TEST(Reports, JsonReadsBackWhatItWrote) {
    grading::GradeReport report = hostileReport();
    report.judgeBuild = "b";
    report.submissions[0].linkRatio = 1.25;
    report.submissions[0].rounds = {{5100, 9300}, {5000, 19000, true}};
    report.submissions[0].firstOverheadPct = 81;
    report.submissions[0].judgedAt = "2026-12-22T22:53:04Z";
    report.referenceRuns = 15;
    EXPECT_EQ(grading::toJson(grading::fromJson(grading::toJson(report))), grading::toJson(report));
    EXPECT_THROW(grading::fromJson("{\"jobs\": 1}"), std::runtime_error);
}

TEST(Shards, EverySubmissionFallsInExactlyOneShard) {
    for (const char *name : {"a.c", "alumno/entrega", "mi solucion.c", ""}) {
        int shards = 0;
        for (int i = 1; i <= 3; ++i) shards += grading::inShard(name, i, 3) ? 1 : 0;
        EXPECT_EQ(shards, 1) << name;
        EXPECT_TRUE(grading::inShard(name, 1, 1));
    }
}

TEST(Reports, WriteWholeFailsOnAFolderThatCannotHoldIt) {
    EXPECT_FALSE(grading::writeWhole("/nonexistent-folder/r.json", "{}"));
}

TEST(Reference, MedianOfTheRuns) {
    EXPECT_EQ(grading::medianMs({5200, 4900, 9800}), 5200);
    EXPECT_EQ(grading::medianMs({5000}), 5000);
}

}  // namespace
