// Shards' reports joined into one: by name, each reference kept, the least
// that their limits guarantee, and the refusals of reports that do not go together.
#include "reports/merge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "reports/csv.h"
#include "reports/html.h"
#include "reports/junit.h"
#include "reports/record.h"
#include "reports/table.h"

namespace {

// A shard's report of grading "x" over listing "l": share index of count,
// with one submission.
reports::GradeReport part(int index, int count, const std::string &name) {
    reports::GradeReport report;
    report.judgeBuild = "x";
    report.listing = "l";
    report.shardCount = count;
    report.shards = {index};
    report.submissions.push_back({});
    report.submissions[0].name = name;
    return report;
}

TEST(Reports, MergeJoinsShardsByNameAndKeepsEachReference) {
    reports::GradeReport a = part(2, 2, "z.c"), b = part(1, 2, "a.c");
    a.submissions[0].referenceMs = 5000;
    b.submissions[0].referenceMs = 6000;
    reports::GradeReport merged = reports::mergeReports({a, b});
    ASSERT_EQ(merged.submissions.size(), 2u);
    EXPECT_EQ(merged.submissions[0].name, "a.c");
    EXPECT_EQ(merged.submissions[1].referenceMs, 5000);
    EXPECT_EQ(merged.referenceMs, 0);  // two machines' references: none is the report's
    EXPECT_NE(reports::toTable(merged).find("Referencia: la de cada entrega (de 5000 a 6000 ms: cada veredicto "
                                            "es relativo a la máquina y la carga de su parte)\n"),
              std::string::npos);
    EXPECT_EQ(merged.shards, (std::vector<int>{1, 2}));
    EXPECT_FALSE(merged.partial);
    EXPECT_EQ(merged.listing, "l");
}

// A merged report, and so its CSV, lists names as people sort them in
// Spanish, where bytes put every accented capital after z.
TEST(Reports, MergedRecordsAndTheirCsvSortNamesInSpanish) {
    reports::GradeReport a = part(1, 2, "Tom\xc3\xa1s.c"), b = part(2, 2, "\xc3\x81ngela.c");
    b.submissions.push_back(a.submissions[0]);
    b.submissions.back().name = "Marta.c";
    a.submissions.push_back(a.submissions[0]);
    a.submissions.back().name =
        "Mar\xc3\xad"
        "a Jos\xc3\xa9.c";
    reports::GradeReport merged = reports::mergeReports({a, b});
    std::vector<std::string> names;
    for (const reports::GradeRecord &r : merged.submissions) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"\xc3\x81ngela.c",
                                               "Mar\xc3\xad"
                                               "a Jos\xc3\xa9.c",
                                               "Marta.c", "Tom\xc3\xa1s.c"}));
    std::string csv = reports::toCsv(merged);
    EXPECT_LT(csv.find("\xc3\x81ngela.c"), csv.find("Tom\xc3\xa1s.c"));
}

struct BoundCase {
    std::vector<std::string> parts;  // each part's limited_by
    bool isolated;
    std::string merged;  // the merged report's
    bool noted;          // whether every form carries the line of limits per process
};

class LimitedByTest : public ::testing::TestWithParam<BoundCase> {};

// How the sandboxes were bounded reads back from the JSON, a merge states
// the least its parts guarantee, and limits per process in a sandbox are a
// line of the table, the page and JUnit, as a grading without it is.
TEST_P(LimitedByTest, AMergeStatesTheLeastOfItsPartsAndPerProcessIsNoted) {
    std::vector<reports::GradeReport> parts;
    for (size_t i = 0; i < GetParam().parts.size(); ++i) {
        parts.push_back(
            part(static_cast<int>(i) + 1, static_cast<int>(GetParam().parts.size()), "s" + std::to_string(i) + ".c"));
        parts.back().limitedBy = GetParam().parts[i];
        parts.back().isolated = GetParam().isolated;
        EXPECT_EQ(reports::fromJson(reports::toJson(parts.back())).limitedBy, GetParam().parts[i]);
    }
    reports::GradeReport merged = reports::mergeReports(parts);
    EXPECT_EQ(merged.limitedBy, GetParam().merged);
    for (const std::string &form : {reports::toTable(merged), reports::toHtml(merged), reports::toJunit(merged)}) {
        EXPECT_EQ(form.find(reports::kPerProcessNote) != std::string::npos, GetParam().noted) << form;
    }
}

INSTANTIATE_TEST_SUITE_P(Reports, LimitedByTest,
                         ::testing::Values(BoundCase{{"cgroup_v2", "cgroup_v2"}, true, "cgroup_v2", false},
                                           BoundCase{{"cgroup_v2", "cgroup_v1"}, true, "cgroup_v1", false},
                                           BoundCase{{"cgroup_v1", "proceso"}, true, "proceso", true},
                                           BoundCase{{"proceso"}, false, "proceso", false},
                                           BoundCase{{"", "cgroup_v2"}, true, "", false}));

TEST(Reports, OneMachinesRecordsOfTwoReferencesDoNotSpeakOfShares) {
    // A file changed and graded again beside the records kept before.
    reports::GradeReport report = part(1, 1, "a.c");
    report.submissions.push_back(part(1, 1, "b.c").submissions[0]);
    report.submissions[0].referenceMs = 5000;
    report.submissions[1].referenceMs = 5600;
    EXPECT_NE(reports::toTable(report).find("Referencia: la de cada entrega (de 5000 a 5600 ms: cada veredicto "
                                            "es relativo a la carga de cuando se juzgó)\n"),
              std::string::npos)
        << reports::toTable(report);
    EXPECT_EQ(reports::toTable(report).find("parte"), std::string::npos);
}

/*
 * Parts that merge must refuse, and the words its one line must hold.
 */
struct RefusedMerge {
    const char *what;
    std::vector<reports::GradeReport> parts;
    const char *says;
};

class MergeRefusal : public ::testing::TestWithParam<RefusedMerge> {};

TEST_P(MergeRefusal, NamesWhatIsWrongInOneLine) {
    const RefusedMerge &c = GetParam();
    try {
        reports::mergeReports(c.parts);
        FAIL() << c.what << " merged";
    } catch (const std::runtime_error &e) {
        std::string line = e.what();
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}

reports::GradeReport with(reports::GradeReport report, const std::string &build, const std::string &listing) {
    report.judgeBuild = build;
    report.listing = listing;
    return report;
}

INSTANTIATE_TEST_SUITE_P(
    Reports, MergeRefusal,
    ::testing::Values(
        RefusedMerge{"another build",
                     {part(1, 2, "a.c"), with(part(2, 2, "b.c"), "y", "l")},
                     "compilaciones distintas del juez (x y y)"},
        RefusedMerge{
            "another folder", {part(1, 2, "a.c"), with(part(2, 2, "b.c"), "x", "m")}, "carpetas de entregas distintas"},
        RefusedMerge{
            "another division", {part(1, 2, "a.c"), part(2, 3, "b.c")}, "divisiones distintas: en 2 y en 3 partes"},
        RefusedMerge{"a share twice",
                     {part(1, 2, "a.c"), part(2, 2, "b.c"), part(2, 2, "c.c")},
                     "la parte 2/2 está en dos informes"},
        RefusedMerge{
            "a share beyond N", {part(1, 2, "a.c"), part(3, 2, "b.c")}, "dice tener la parte 3/2, que no existe"},
        RefusedMerge{
            "a submission twice", {part(1, 2, "a.c"), part(2, 2, "a.c")}, "la entrega a.c está en dos informes"},
        RefusedMerge{"three of four", {part(1, 4, "a.c"), part(4, 4, "b.c")}, "faltan las partes 2/4, 3/4 (--parcial"},
        RefusedMerge{"a sharded run alone", {part(3, 4, "a.c")}, "faltan las partes 1/4, 2/4, 4/4"}));

TEST(Reports, PartialMergeSaysWhatIsMissingInEveryReport) {
    reports::GradeReport merged = reports::mergeReports({part(1, 3, "a.c"), part(3, 3, "c.c")}, true);
    EXPECT_TRUE(merged.partial);
    EXPECT_EQ(reports::missingShards(merged), std::vector<int>{2});
    EXPECT_NE(reports::toTable(merged).find("Informe parcial: faltan las partes 2/3\n"), std::string::npos);
    EXPECT_NE(reports::toHtml(merged).find("Informe parcial: faltan las partes 2/3"), std::string::npos);
    nlohmann::json json = nlohmann::json::parse(reports::toJson(merged));
    EXPECT_EQ(json["partial"], true);
    EXPECT_EQ(json["shards"]["held"], nlohmann::json::array({1, 3}));
    // The missing share graded later completes it.
    reports::GradeReport whole = reports::mergeReports({merged, part(2, 3, "b.c")});
    EXPECT_FALSE(whole.partial);
    EXPECT_EQ(reports::toTable(whole).find("parcial"), std::string::npos);
}

TEST(Reports, PartialMergeStillRefusesAnotherGrading) {
    EXPECT_THROW(reports::mergeReports({part(1, 3, "a.c"), with(part(2, 3, "b.c"), "x", "m")}, true),
                 std::runtime_error);
}

TEST(Reports, GradedAtIsUtcAndMergeKeepsTheLatestAndEveryHost) {
    EXPECT_EQ(reports::utcTimestamp(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(reports::utcTimestamp(1797973509), "2026-12-22T21:05:09Z");
    reports::GradeReport a, b;
    a.gradedAt = "2026-12-22T21:05:09Z";
    a.host = "aula-3";
    b.gradedAt = "2026-12-22T23:00:00Z";
    b.host = "aula-1";
    a.shardCount = b.shardCount = 2;
    b.shards = {2};
    reports::GradeReport merged = reports::mergeReports({a, b});
    EXPECT_EQ(merged.gradedAt, "2026-12-22T23:00:00Z");
    EXPECT_EQ(merged.host, "aula-1, aula-3");
    reports::GradeReport back = reports::fromJson(reports::toJson(merged));
    EXPECT_EQ(back.gradedAt, merged.gradedAt);
    EXPECT_EQ(back.host, merged.host);
    reports::GradeReport older =
        reports::fromJson(R"({"reference_ms": null, "jobs": 1, "judge_build": "b", "submissions": []})");
    EXPECT_EQ(older.gradedAt, "");
}

}  // namespace
