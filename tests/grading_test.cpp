// The grader's pure parts: finding submissions and writing the reports.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "grading/command_line.h"
#include "grading/grade.h"
#include "grading/grading_id.h"
#include "grading/pipeline.h"
#include "grading/submissions.h"
#include "reports/compile_log.h"
#include "reports/csv.h"
#include "reports/html.h"
#include "reports/identity.h"
#include "reports/junit.h"
#include "reports/merge.h"
#include "reports/record.h"
#include "reports/table.h"
#include "reports/text.h"
#include "run/files.h"
#include "verdicts/classify.h"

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
    EXPECT_EQ(found[1].reason, "varios archivos de solución: dos.cxx, uno.c; cuál se califica lo decide una persona");
    EXPECT_EQ(found[1].candidates, (std::vector<std::string>{"dos.cxx", "uno.c"}));
    EXPECT_EQ(found[2].name, "Vacia");
    EXPECT_TRUE(found[2].file.empty());
    EXPECT_EQ(found[2].reason, "no hay archivo de solución");
    EXPECT_EQ(found[3].name, "a con espacio.cpp");
    EXPECT_EQ(found[4].name, "b.c");
}

const char kSolution[] = "#include \"asignar_prev.h\"\nvoid asignarPrev(Node *t, Node **pv) { }\n";
const char kDriver[] = "void asignarPrev(Node *t, Node **pv);\nint main(void) { asignarPrev(0, 0); }\n";

// A student's own test driver beside the solution, in a folder or at the
// top of a download without folders, is listed and not graded; where
// several files could be the solution, a person chooses.
TEST_F(SubmissionsTest, TheFileThatDefinesAsignarPrevAndNoMainIsTheSolution) {
    auto write = [&](const std::string &path, const char *text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    write("Ana_1234567_assignsubmission_file_/sol.c", kSolution);
    write("Ana_1234567_assignsubmission_file_/prueba_main.c", kDriver);
    write("Ana_1234567_assignsubmission_file_/notas.c", "int x;\n");
    write("Eva/a.c", kSolution);
    write("Eva/b.c", kSolution);
    write("Eva/prueba.c", kDriver);
    write("Luis Gil_2345678_assignsubmission_file_sol.c", kSolution);
    write("Luis Gil_2345678_assignsubmission_file_test_main.c", kDriver);
    write("ruizzoe_12345_500_sol.c", kSolution);
    write("ruizzoe_12345_501_sol-1.c", kSolution);
    write("ruizzoe_12345_502_main.c", kDriver);
    write("solo_main.c", kDriver);
    std::vector<grading::Submission> found = grading::findSubmissions(root);
    ASSERT_EQ(found.size(), 6u);
    EXPECT_EQ(found[0].name, "Ana_1234567_assignsubmission_file_");
    EXPECT_EQ(found[0].file, root / "Ana_1234567_assignsubmission_file_/sol.c");
    EXPECT_EQ(found[0].ungraded,
              (std::vector<std::string>{"notas.c: no define asignarPrev", "prueba_main.c: define main"}));
    EXPECT_EQ(found[1].name, "Eva");
    EXPECT_TRUE(found[1].file.empty());
    EXPECT_EQ(found[1].reason, "varios archivos de solución: a.c, b.c; cuál se califica lo decide una persona");
    EXPECT_EQ(found[1].candidates, (std::vector<std::string>{"a.c", "b.c"}));
    EXPECT_EQ(found[2].name, "Luis Gil_2345678_assignsubmission_file_sol.c");
    EXPECT_EQ(found[2].ungraded, (std::vector<std::string>{"Luis Gil_2345678_assignsubmission_file_test_main.c: "
                                                           "define main"}));
    // Canvas's upload and its resubmission stay, for the gradebook's rule.
    EXPECT_EQ(found[3].name, "ruizzoe_12345_500_sol.c");
    EXPECT_EQ(found[4].name, "ruizzoe_12345_501_sol-1.c");
    EXPECT_EQ(found[4].ungraded, (std::vector<std::string>{"ruizzoe_12345_502_main.c: define main"}));
    // A file of no platform's student is a submission of its own.
    EXPECT_EQ(found[5].name, "solo_main.c");
    EXPECT_TRUE(found[5].ungraded.empty());
}

TEST_F(SubmissionsTest, AMissingFolderThrows) {
    EXPECT_THROW(grading::findSubmissions(root / "no"), fs::filesystem_error);
}

const char kLinked[] = "es un enlace simbólico, que no se sigue";

// What findSubmissions gave, by name: the file below root (or "") and the reason.
std::map<std::string, std::pair<std::string, std::string>> byName(const fs::path &root) {
    std::map<std::string, std::pair<std::string, std::string>> got;
    for (const grading::Submission &s : grading::findSubmissions(root)) {
        EXPECT_EQ(got.count(s.name), 0u) << s.name;
        got[s.name] = {s.file.empty() ? "" : s.file.lexically_relative(root).string(), s.reason};
    }
    return got;
}

TEST_F(SubmissionsTest, LinksAreNotFollowedAndOddEntriesAreSubmissionsOfTheirOwn) {
    fs::path outside = root.string() + "-fuera";
    fs::create_directories(outside / "otra");
    std::ofstream(outside / "otra/sol.c") << "x";
    std::string longName(240, 'l');
    for (const std::string &name :
         {std::string("=HYPERLINK(\"x\").c"), std::string("\x1b[2Jrojo.c"), std::string("dos\nlineas.c"),
          std::string("..c"), longName + ".c", std::string("Ana/sol.c")}) {
        put(name);
    }
    fs::create_directory_symlink("/", root / "raiz");
    fs::create_directory_symlink(outside / "otra", root / "otra");
    fs::create_symlink("bucle", root / "bucle");
    fs::create_directory_symlink("..", root / "Ana/arriba");
    fs::create_symlink("/no/existe.c", root / "colgante.c");
    fs::create_symlink("../" + outside.filename().string() + "/otra/sol.c", root / "subir.c");
    ASSERT_EQ(mkfifo((root / "tuberia.c").c_str(), 0600), 0);
    fs::create_directory(root / "carpeta.c");
    std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"=HYPERLINK(\"x\").c", {"=HYPERLINK(\"x\").c", ""}},
        {"\x1b[2Jrojo.c", {"\x1b[2Jrojo.c", ""}},
        {"dos\nlineas.c", {"dos\nlineas.c", ""}},
        {"..c", {"..c", ""}},
        {longName + ".c", {longName + ".c", ""}},
        {"Ana", {"Ana/sol.c", ""}},
        {"Ana/arriba", {"", kLinked}},
        {"raiz", {"", kLinked}},
        {"otra", {"", kLinked}},
        {"bucle", {"", kLinked}},
        {"colgante.c", {"", kLinked}},
        {"subir.c", {"", kLinked}},
        {"tuberia.c", {"", "no es un archivo regular"}},
        {"carpeta.c", {"", "no hay archivo de solución"}},
    };
    EXPECT_EQ(byName(root), expected);
    fs::remove_all(outside);
}

// Root reads every file and folder whatever their modes: these rows hold
// only for an ordinary user.
TEST_F(SubmissionsTest, UnreadableEntriesAreSubmissionsOfTheirOwn) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads files and folders of any mode";
    put("cerrado.c");
    put("Cerrada/sol.c");
    put("b.c");
    fs::permissions(root / "cerrado.c", fs::perms::none);
    fs::permissions(root / "Cerrada", fs::perms::none);
    std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"Cerrada", {"", "no se puede leer: Permission denied"}},
        {"b.c", {"b.c", ""}},
        {"cerrado.c", {"", "no se puede leer: Permission denied"}},
    };
    EXPECT_EQ(byName(root), expected);
    fs::permissions(root / "Cerrada", fs::perms::owner_all);
}

/*
 * A solution file that findSubmissions must refuse before reading it, or
 * take: hardLink links it to a file outside the folder, and otherwise it is
 * a sparse file of size bytes. reason is "" for a file that is taken.
 */
struct FileShape {
    std::string label;
    bool hardLink;
    off_t size;
    std::string reason;
};

class RefusedFilesTest : public SubmissionsTest, public ::testing::WithParamInterface<FileShape> {};

// Holds for root and for an ordinary user alike: the test owns every file.
TEST_P(RefusedFilesTest, HardLinksAndFilesLargerThanTheSandboxAllowsAreRefusedUnread) {
    const FileShape &shape = GetParam();
    fs::path outside = root.string() + "-fuera.c";
    if (shape.hardLink) {
        std::ofstream(outside) << "secreto";
        fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_write);
        fs::create_hard_link(outside, root / "sol.c");
    } else {
        put("sol.c");
        ASSERT_EQ(truncate((root / "sol.c").c_str(), shape.size), 0);
    }
    std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"sol.c", {shape.reason.empty() ? "sol.c" : "", shape.reason}}};
    EXPECT_EQ(byName(root), expected);
    fs::remove(outside);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFilesTest,
                         ::testing::Values(FileShape{"hard_link_to_a_file_outside", true, 0,
                                                     "tiene 2 enlaces fisicos: un archivo con otros nombres no se lee"},
                                           FileShape{
                                               "sparse_file_of_one_gibibyte", false, off_t{1} << 30,
                                               "mide 1073741824 bytes, mas que el limite de 16 MiB de un archivo"},
                                           FileShape{"one_byte_over_the_limit", false, (off_t{16} << 20) + 1,
                                                     "mide 16777217 bytes, mas que el limite de 16 MiB de un archivo"},
                                           FileShape{"exactly_the_limit", false, off_t{16} << 20, ""}),
                         [](const ::testing::TestParamInfo<FileShape> &info) { return info.param.label; });

grading::GradeReport hostileReport() {
    grading::GradeReport report;
    report.referenceMs = 5000;
    grading::GradeRecord record;
    record.name = "<script>alert(\"x\")</script>, & \x01\xff.c";
    record.verdict = verdicts::Verdict::kIncorrecta;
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

TEST(Reports, CsvQuotesFieldsWithCommasAndQuotesAndEscapesLineFeeds) {
    std::string csv = grading::toCsv(hostileReport());
    EXPECT_NE(csv.find(",\"linea \"\"uno\"\"\\ny, dos\","), std::string::npos) << csv;
}

TEST(Reports, JunitEscapesMarkupAndBytesXmlCannotHold) {
    std::string xml = grading::toJunit(hostileReport());
    EXPECT_NE(xml.find("name=\"&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;, &amp; \\x01\\xff.c\""),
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
    report.submissions[0].verdict = verdicts::Verdict::kDemasiadoLenta;
    report.submissions[0].overheadPct = 81;
    report.submissions[0].stoppedEarly = true;
    EXPECT_NE(grading::toTable(report).find(">= 81 %"), std::string::npos) << grading::toTable(report);
    EXPECT_NE(grading::toHtml(report).find("&gt;= 81 %"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(grading::toJson(report))["submissions"][0]["stopped_early"], true);
}

// A shard's report of grading "x" over listing "l": share index of count,
// with one submission.
grading::GradeReport part(int index, int count, const std::string &name) {
    grading::GradeReport report;
    report.judgeBuild = "x";
    report.listing = "l";
    report.shardCount = count;
    report.shards = {index};
    report.submissions.push_back({});
    report.submissions[0].name = name;
    return report;
}

TEST(Reports, MergeJoinsShardsByNameAndKeepsEachReference) {
    grading::GradeReport a = part(2, 2, "z.c"), b = part(1, 2, "a.c");
    a.submissions[0].referenceMs = 5000;
    b.submissions[0].referenceMs = 6000;
    grading::GradeReport merged = grading::mergeReports({a, b});
    ASSERT_EQ(merged.submissions.size(), 2u);
    EXPECT_EQ(merged.submissions[0].name, "a.c");
    EXPECT_EQ(merged.submissions[1].referenceMs, 5000);
    EXPECT_EQ(merged.referenceMs, 0);  // two machines' references: none is the report's
    EXPECT_NE(grading::toTable(merged).find("Referencia: la de cada entrega (de 5000 a 6000 ms: cada veredicto "
                                            "es relativo a la máquina y la carga de su parte)\n"),
              std::string::npos);
    EXPECT_EQ(merged.shards, (std::vector<int>{1, 2}));
    EXPECT_FALSE(merged.partial);
    EXPECT_EQ(merged.listing, "l");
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
    std::vector<grading::GradeReport> parts;
    for (size_t i = 0; i < GetParam().parts.size(); ++i) {
        parts.push_back(
            part(static_cast<int>(i) + 1, static_cast<int>(GetParam().parts.size()), "s" + std::to_string(i) + ".c"));
        parts.back().limitedBy = GetParam().parts[i];
        parts.back().isolated = GetParam().isolated;
        EXPECT_EQ(grading::fromJson(grading::toJson(parts.back())).limitedBy, GetParam().parts[i]);
    }
    grading::GradeReport merged = grading::mergeReports(parts);
    EXPECT_EQ(merged.limitedBy, GetParam().merged);
    for (const std::string &form : {grading::toTable(merged), grading::toHtml(merged), grading::toJunit(merged)}) {
        EXPECT_EQ(form.find(grading::kPerProcessNote) != std::string::npos, GetParam().noted) << form;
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
    grading::GradeReport report = part(1, 1, "a.c");
    report.submissions.push_back(part(1, 1, "b.c").submissions[0]);
    report.submissions[0].referenceMs = 5000;
    report.submissions[1].referenceMs = 5600;
    EXPECT_NE(grading::toTable(report).find("Referencia: la de cada entrega (de 5000 a 5600 ms: cada veredicto "
                                            "es relativo a la carga de cuando se juzgó)\n"),
              std::string::npos)
        << grading::toTable(report);
    EXPECT_EQ(grading::toTable(report).find("parte"), std::string::npos);
}

/*
 * Parts that merge must refuse, and the words its one line must hold.
 */
struct RefusedMerge {
    const char *what;
    std::vector<grading::GradeReport> parts;
    const char *says;
};

class MergeRefusal : public ::testing::TestWithParam<RefusedMerge> {};

TEST_P(MergeRefusal, NamesWhatIsWrongInOneLine) {
    const RefusedMerge &c = GetParam();
    try {
        grading::mergeReports(c.parts);
        FAIL() << c.what << " merged";
    } catch (const std::runtime_error &e) {
        std::string line = e.what();
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}

grading::GradeReport with(grading::GradeReport report, const std::string &build, const std::string &listing) {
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
    grading::GradeReport merged = grading::mergeReports({part(1, 3, "a.c"), part(3, 3, "c.c")}, true);
    EXPECT_TRUE(merged.partial);
    EXPECT_EQ(grading::missingShards(merged), std::vector<int>{2});
    EXPECT_NE(grading::toTable(merged).find("Informe parcial: faltan las partes 2/3\n"), std::string::npos);
    EXPECT_NE(grading::toHtml(merged).find("Informe parcial: faltan las partes 2/3"), std::string::npos);
    nlohmann::json json = nlohmann::json::parse(grading::toJson(merged));
    EXPECT_EQ(json["partial"], true);
    EXPECT_EQ(json["shards"]["held"], nlohmann::json::array({1, 3}));
    // The missing share graded later completes it.
    grading::GradeReport whole = grading::mergeReports({merged, part(2, 3, "b.c")});
    EXPECT_FALSE(whole.partial);
    EXPECT_EQ(grading::toTable(whole).find("parcial"), std::string::npos);
}

TEST(Reports, PartialMergeStillRefusesAnotherGrading) {
    EXPECT_THROW(grading::mergeReports({part(1, 3, "a.c"), with(part(2, 3, "b.c"), "x", "m")}, true),
                 std::runtime_error);
}

TEST(Reports, JsonReadsBackWhatItWrote) {
    grading::GradeReport report = hostileReport();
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

TEST(Shards, ShareHashIsSha256SoThatEveryHostSplitsTheFolderAlike) {
    EXPECT_EQ(grading::shareHash(""), 0xe3b0c44298fc1c14ull);
    EXPECT_EQ(grading::shareHash("abc"), 0xba7816bf8f01cfeaull);
}

// Moodle's names under blind marking, the participant's id twice: names
// that differ only in a few digits, which a hash modulo a power of two
// that reads only the low bits of each byte put in one share.
class BlindMarkingNames : public ::testing::TestWithParam<int> {};

TEST_P(BlindMarkingNames, SplitEvenlyIntoEveryCountOfShares) {
    const int count = GetParam(), names = 1000;
    std::vector<int> held(static_cast<size_t>(count));
    for (int id = 1000000; id < 1000000 + names; ++id) {
        std::string name = "Participant " + std::to_string(id) + "_" + std::to_string(id) + "_assignsubmission_file_";
        for (int share = 1; share <= count; ++share)
            held[static_cast<size_t>(share - 1)] += grading::inShard(name, share, count);
    }
    int total = 0;
    for (int share = 0; share < count; ++share) {
        total += held[static_cast<size_t>(share)];
        // Within a fifth of an even share: about five standard deviations.
        EXPECT_NEAR(held[static_cast<size_t>(share)], names / count, names / count / 5) << "share " << share + 1;
    }
    EXPECT_EQ(total, names);
}

INSTANTIATE_TEST_SUITE_P(Shards, BlindMarkingNames, ::testing::Values(2, 3, 4, 5));

TEST(Identity, HashIsFnv1aSoThatEveryHostSplitsTheFolderAlike) {
    EXPECT_EQ(grading::stableHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(grading::stableHash("a"), 0xaf63dc4c8601ec8cull);
}

TEST(Identity, GradingBuildHoldsTheJudgesBuildAndTheRules) {
    std::string rules = grading::graderRules();
    EXPECT_NE(rules.find(std::to_string(verdicts::kSuspectSlackMs) + " ms"), std::string::npos) << rules;
    EXPECT_NE(rules.find("version " + std::to_string(grading::kGraderVersion)), std::string::npos) << rules;
    EXPECT_EQ(grading::gradingBuild("j").rfind("j-", 0), 0u);
    EXPECT_NE(grading::gradingBuild("j"), grading::gradingBuild("k"));
}

TEST(Identity, ListingTellsFoldersApart) {
    std::vector<grading::Submission> one = {{"a.c", "a.c", {}}, {"b", "b/s.c", {}}};
    std::vector<grading::Submission> other = one;
    other[1].file = "b/t.c";
    EXPECT_EQ(grading::listingHash(one), grading::listingHash(one));
    EXPECT_NE(grading::listingHash(one), grading::listingHash(other));
    EXPECT_NE(grading::listingHash(one), grading::listingHash({one[0]}));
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

const auto printable = grading::printable;
const auto csv = grading::csvField;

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
    grading::GradeReport report = hostileReport();
    report.submissions[0].caseTitle = "\x1b]0;titulo\x07";
    std::string table = grading::toTable(report);
    for (char c : table) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << table;
    EXPECT_NE(table.find("\\x1b]0;titulo\\x07"), std::string::npos) << table;
}

// A submission that printed and wrote all it could: every text long.
grading::GradeRecord floodedRecord(char fill) {
    grading::GradeRecord record;
    record.name = "inunda.c";
    record.verdict = verdicts::Verdict::kLimiteExcedido;
    record.caseTitle = record.diagnostic = record.extraDiagnostic = std::string(1 << 20, fill);
    record.compileLog = std::string(16 << 20, fill);
    record.ownOutput.assign(100, std::string(1 << 20, fill));
    record.warnings.assign(100, std::string(1 << 20, fill));
    return record;
}

TEST(Reports, CapsKeepWhatOneSubmissionAddsSmall) {
    grading::GradeRecord record = floodedRecord('x');
    grading::capRecord(record);
    EXPECT_EQ(record.diagnostic.size(), grading::kTextBytes);
    EXPECT_EQ(record.diagnostic.substr(record.diagnostic.size() - 3), "...");
    EXPECT_EQ(record.caseTitle.size(), grading::kTextBytes);
    EXPECT_EQ(record.extraDiagnostic.size(), grading::kTextBytes);
    EXPECT_EQ(record.compileLog.size(), grading::kCompileLogBytes);
    EXPECT_EQ(record.ownOutput.size(), verdicts::kOwnLinesKept);
    EXPECT_EQ(record.ownOutput[0].size(), grading::kTextBytes);
    EXPECT_EQ(record.warnings.size(), grading::kWarnings);
    EXPECT_EQ(record.warnings[0].size(), grading::kTextBytes);
    grading::GradeRecord small;
    small.diagnostic = std::string(grading::kTextBytes, 'x');
    grading::capRecord(small);
    EXPECT_EQ(small.diagnostic, std::string(grading::kTextBytes, 'x'));
}

// A class of 500 that all flood every text, with letters and with escape
// characters (which JSON writes in six bytes each): every report under 6 MB.
TEST(Reports, AClassOf500FloodedSubmissionsStaysAFewMegabytes) {
    for (char fill : {'x', '\x1b'}) {
        grading::GradeReport report;
        report.judgeBuild = "b";
        grading::GradeRecord record = floodedRecord(fill);
        grading::capRecord(record);
        for (int i = 0; i < 500; ++i) {
            record.name = "entrega" + std::to_string(i) + ".c";
            report.submissions.push_back(record);
        }
        size_t json = grading::toJson(report).size(), html = grading::toHtml(report).size();
        size_t csv = grading::toCsv(report).size(), junit = grading::toJunit(report).size();
        std::printf("fill 0x%02x: json %zu, html %zu, csv %zu, junit %zu bytes\n", fill, json, html, csv, junit);
        for (size_t size : {json, html, csv, junit}) EXPECT_LT(size, 6u << 20);
    }
}

TEST(CommandLine, AnEmptyCacheKeepsNothingAndGivenOptionsOverrideTheDefaults) {
    grading::GradeOptions defaults;
    defaults.cacheDir = "/home/ta/.cache/asignarprev-grade";
    defaults.jobs = 8;
    grading::CommandLine line =
        grading::parseCommandLine({"mis entregas", "--cache", "", "-j", "2", "--ref", "5000"}, defaults);
    EXPECT_EQ(line.options.dir, "mis entregas");
    EXPECT_EQ(line.options.cacheDir, "");
    EXPECT_EQ(line.options.jobs, 2);
    EXPECT_EQ(line.options.refMs, 5000);
    EXPECT_FALSE(line.merge);
    EXPECT_EQ(grading::parseCommandLine({"e"}, defaults).options.cacheDir, defaults.cacheDir);
    grading::CommandLine merge =
        grading::parseCommandLine({"merge", "a.json", "b c.json", "--html", "r.html"}, defaults);
    EXPECT_TRUE(merge.merge);
    EXPECT_EQ(merge.inputs, (std::vector<std::string>{"a.json", "b c.json"}));
    EXPECT_EQ(merge.files.html, "r.html");
}

struct LogCase {
    const char *label;
    const char *log;
    const char *relative;
};

class CompileLogTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(CompileLogTest, ShowsPathsRelativeToTheSolutionFile) {
    EXPECT_EQ(grading::relativeCompileLog(GetParam().log, "/cursos/entregas/Ana Perez"), GetParam().relative);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, CompileLogTest,
    ::testing::Values(
        LogCase{"the_file_compiled", "./sol.c:2:41: error: 'Node' has no member named 'foo'\n",
                "sol.c:2:41: error: 'Node' has no member named 'foo'\n"},
        LogCase{"the_project_header",
                "In file included from ./sol.c:1:\n/srv/juez/tree/asignar_prev.h:20:16: note: x\n",
                "In file included from sol.c:1:\nasignar_prev.h:20:16: note: x\n"},
        LogCase{"a_header_beside_the_file", "/cursos/entregas/Ana Perez/lib/util.h:3:1: error: y\n",
                "lib/util.h:3:1: error: y\n"},
        LogCase{"the_linker_and_the_build_folder",
                "/usr/bin/ld: /tmp/asignarprev-grade.Ab12/judges/.build.Cd34/solucion.o: in function `f':\n",
                "ld: solucion.o: in function `f':\n"},
        LogCase{"the_linker_and_the_build_folder_relative",
                "main.cpp:(.text+0x0): multiple definition of `main'; "
                "judges/.build.c5TfV3/solucion.o:defines_main.c:(.text+0x0): first defined here\n",
                "main.cpp:(.text+0x0): multiple definition of `main'; "
                "solucion.o:defines_main.c:(.text+0x0): first defined here\n"},
        LogCase{"a_folder_named_like_it_beside_the_file", "./.build.x:1:1: error: y\n", ".build.x:1:1: error: y\n"},
        LogCase{"an_archive_member", "ld: /srv/juez/build/harness/libharness.a(checks.cpp.o): multiple definition",
                "ld: libharness.a(checks.cpp.o): multiple definition"},
        LogCase{"inside_typographic_quotes", "note: \xE2\x80\x98/srv/juez/tree/asignar_prev.h\xE2\x80\x99 here",
                "note: \xE2\x80\x98"
                "asignar_prev.h\xE2\x80\x99 here"},
        LogCase{"relative_text_untouched", "error: 1/2 and a/b and x./y\n", "error: 1/2 and a/b and x./y\n"}),
    [](const ::testing::TestParamInfo<LogCase> &info) { return std::string(info.param.label); });

TEST(Reports, GradedAtIsUtcAndMergeKeepsTheLatestAndEveryHost) {
    EXPECT_EQ(grading::utcTimestamp(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(grading::utcTimestamp(1797973509), "2026-12-22T21:05:09Z");
    grading::GradeReport a, b;
    a.gradedAt = "2026-12-22T21:05:09Z";
    a.host = "aula-3";
    b.gradedAt = "2026-12-22T23:00:00Z";
    b.host = "aula-1";
    a.shardCount = b.shardCount = 2;
    b.shards = {2};
    grading::GradeReport merged = grading::mergeReports({a, b});
    EXPECT_EQ(merged.gradedAt, "2026-12-22T23:00:00Z");
    EXPECT_EQ(merged.host, "aula-1, aula-3");
    grading::GradeReport back = grading::fromJson(grading::toJson(merged));
    EXPECT_EQ(back.gradedAt, merged.gradedAt);
    EXPECT_EQ(back.host, merged.host);
    grading::GradeReport older =
        grading::fromJson(R"({"reference_ms": null, "jobs": 1, "judge_build": "b", "submissions": []})");
    EXPECT_EQ(older.gradedAt, "");
}

TEST(Reports, HtmlSaysWhenAndWhereAndGivesEveryVerdictItsColour) {
    grading::GradeReport report = hostileReport();
    report.gradedAt = "2026-12-22T21:05:09Z";
    report.host = "<b>aula</b>";
    report.judgeBuild = "0123abcd";
    std::string html = grading::toHtml(report);
    EXPECT_NE(html.find("calificadas el 2026-12-22 a las 21:05 UTC en &lt;b&gt;aula&lt;/b&gt;"), std::string::npos);
    EXPECT_LT(html.find("<h1>"), html.find("calificadas el"));
    EXPECT_GT(html.find("0123abcd"), html.find("</table>"));  // the build, at the foot only
    for (const verdicts::VerdictClass &row : verdicts::kVerdictClasses) {
        EXPECT_NE(html.find(".v-" + std::string(row.name) + " { --c: #"), std::string::npos) << row.name;
    }
    EXPECT_NE(html.find("<tr class=\"v-incorrecta\""), std::string::npos);
}

}  // namespace
