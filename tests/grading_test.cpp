// The grader's pure parts: finding submissions, reading a run's outcome and
// writing the reports.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "command_line.h"
#include "grade.h"
#include "html.h"
#include "outcome.h"
#include "reports.h"
#include "submissions.h"

namespace {

namespace fs = std::filesystem;

const char kChecks[] =
    "===============================\nTests de la funcion asignarPrev\n"
    "===============================\n\n"
    "Caso arbol nulo: debe continuar vacio\nCaso arbol de un nodo con x=5\n"
    "Caso abb de un nodo x=1 con subarbol derecho x=2\n"
    "Caso abb de un nodo x=2 con subarbol izquierdo x=1\n"
    "Caso abb de un nodo x=2 con subarboles izquierdo y derecho\nCaso abb del enunciado\n"
    "Caso abbs de 1 a 100 nodos, equilibrado, desequilibrado por izquierda y derecha\n";
const char kBenchmark[] =
    "\n==================================\nBenchmark de asignarPrev\n"
    "==================================\n\n";

std::string passedRun(int timeMs, int refMs, int pct) {
    return std::string(kChecks) + kBenchmark + "Tiempo = " + std::to_string(timeMs) +
           " milisegundos\nTiempo de referencia = " + std::to_string(refMs) +
           " milisegundos\nPorcentaje de sobrecosto de asignarPrev: " + std::to_string(pct) +
           " %\nFelicitaciones: su solucion es correcta y eficiente\n";
}

struct OutcomeCase {
    const char *label;
    grading::RunRecord run;
    const char *verdict;
    const char *caseTitle;
};

class OutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(OutcomeTest, GivesTheClassAndTheCase) {
    const OutcomeCase &c = GetParam();
    grading::Outcome outcome = grading::classifyRun(c.run, 5000);
    EXPECT_EQ(outcome.verdict, c.verdict) << c.label << ": " << outcome.diagnostic;
    EXPECT_EQ(outcome.caseTitle, c.caseTitle) << c.label;
}

const char kSweep[] = "Caso abbs de 1 a 100 nodos, equilibrado, desequilibrado por izquierda y derecha";

INSTANTIATE_TEST_SUITE_P(
    Runs, OutcomeTest,
    ::testing::Values(
        OutcomeCase{"passes", {0, 0, "", passedRun(5100, 5000, 2), "", 5150}, "correcta", ""},
        OutcomeCase{"debugging lines between the judge's",
                    {0, 0, "", "hola\n" + passedRun(5100, 5000, 2) + "adios\n", "", 5150},
                    "correcta", ""},
        OutcomeCase{"no time line at 0 ms, measured 0",
                    {0, 0, "", std::string(kChecks) + kBenchmark +
                                   "Tiempo de referencia = 5000 milisegundos\nPorcentaje de "
                                   "sobrecosto de asignarPrev: -99 %\nFelicitaciones: su solucion "
                                   "es correcta y eficiente\n", "", 10},
                    "correcta", ""},
        OutcomeCase{"a clock that says 0 ms",
                    {0, 0, "", std::string(kChecks) + kBenchmark +
                                   "Tiempo de referencia = 5000 milisegundos\nPorcentaje de "
                                   "sobrecosto de asignarPrev: -99 %\nFelicitaciones: su solucion "
                                   "es correcta y eficiente\n", "", 4800},
                    "sospechosa", "Benchmark de asignarPrev"},
        OutcomeCase{"work before main", {0, 0, "", passedRun(5100, 5000, 2), "", 9000},
                    "sospechosa", "Benchmark de asignarPrev"},
        OutcomeCase{"status 0 without the whole output",
                    {0, 0, "", std::string(kChecks), "", 10}, "sin_veredicto", kSweep},
        OutcomeCase{"a forged percentage", {0, 0, "", passedRun(9000, 5000, 2), "", 9000},
                    "sin_veredicto", "Benchmark de asignarPrev"},
        OutcomeCase{"too slow, stopped early",
                    {1, 0, "", std::string(kChecks) + kBenchmark +
                                   "Benchmark detenido tras los arboles de 1787 nodos: ...\n"
                                   "Tiempo = 9026 milisegundos\n",
                     "Lo siento: su solucion es demasiado lenta\n", 9100},
                    "demasiado_lenta", "Benchmark de asignarPrev"},
        OutcomeCase{"a failed check",
                    {1, 0, "", "Caso arbol nulo: debe continuar vacio\nCaso arbol de un nodo con x=5\n",
                     "depuracion\nNo son el mismo arbol.  Uno es NULL, el otro no\n", 0},
                    "incorrecta", "Caso arbol de un nodo con x=5"},
        OutcomeCase{"a crash", {-1, SIGSEGV, "", "Caso arbol nulo: debe continuar vacio\n", "", 0},
                    "error_de_ejecucion", "Caso arbol nulo: debe continuar vacio"},
        OutcomeCase{"an uncaught exception",
                    {-1, SIGABRT, "", "Caso arbol nulo: debe continuar vacio\n",
                     "terminate called after throwing an instance of 'std::runtime_error'\n", 0},
                    "error_de_ejecucion", "Caso arbol nulo: debe continuar vacio"},
        OutcomeCase{"the wall-time limit",
                    {-1, SIGKILL, "tiempo_real", "Caso arbol nulo: debe continuar vacio\n", "", 0},
                    "limite_excedido", "Caso arbol nulo: debe continuar vacio"},
        OutcomeCase{"the judge out of memory",
                    {1, 0, "", "Caso arbol nulo: debe continuar vacio\n",
                     "Memoria agotada: no se pudo crear un nodo\n", 0},
                    "limite_excedido", "Caso arbol nulo: debe continuar vacio"},
        OutcomeCase{"the solution ended the process",
                    {1, 0, "", "Caso arbol nulo: debe continuar vacio\n",
                     "La solucion termino el proceso antes del veredicto\n", 0},
                    "sin_veredicto", "Caso arbol nulo: debe continuar vacio"},
        OutcomeCase{"an impossible time",
                    {1, 0, "", std::string(kChecks) + kBenchmark,
                     "Tiempo imposible: la medicion del benchmark fue alterada durante la ejecucion\n", 0},
                    "sospechosa", "Benchmark de asignarPrev"},
        OutcomeCase{"another status", {3, 0, "", "", "", 0}, "sin_veredicto", ""}),
    [](const ::testing::TestParamInfo<OutcomeCase> &info) {
        std::string name;
        for (const char *p = info.param.label; *p != '\0'; ++p) name += std::isalnum(*p) ? *p : '_';
        return name;
    });

TEST(Outcome, CountsTheSolutionsOwnLines) {
    grading::RunRecord run{0, 0, "", "uno\n" + passedRun(5100, 5000, 2) + "dos\n\n", "", 5150};
    EXPECT_EQ(grading::classifyRun(run, 5000).extraLines, 2);
}

TEST(ExtraOutcome, PassedChecksGiveTheProfilesFigures) {
    grading::RunRecord run{0, 0, "", "Todas las pruebas extendidas pasaron\nEnlazar cuesta 1.61 veces lo de "
                                     "la referencia\nExponente de crecimiento: 1.04\n", "", 0};
    grading::ExtraOutcome extra = grading::classifyExtra(run);
    EXPECT_EQ(extra.verdict, "correcta");
    EXPECT_DOUBLE_EQ(*extra.linkRatio, 1.61);
    EXPECT_DOUBLE_EQ(*extra.growthExponent, 1.04);
}

TEST(ExtraOutcome, AFailureGivesItsLineAndNoFigures) {
    grading::RunRecord failed{1, 0, "", "Prueba: ...\n", "cadena izquierda de 257 nodos: ...\n", 0};
    EXPECT_EQ(grading::classifyExtra(failed).diagnostic, "cadena izquierda de 257 nodos: ...");
    grading::RunRecord killed{-1, 9, "tiempo_real", "Enlazar cuesta 1.00 veces lo de la referencia\n", "", 0};
    grading::ExtraOutcome extra = grading::classifyExtra(killed);
    EXPECT_EQ(extra.verdict, "incorrecta");
    EXPECT_EQ(extra.diagnostic, "limite de tiempo_real");
    EXPECT_FALSE(extra.linkRatio);
}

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

struct NumberCase {
    const char *text;
    std::optional<int64_t> value;  // between 1 and 1024
};

class WholeNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumberTest, TakesDecimalDigitsInRangeOnly) {
    EXPECT_EQ(grading::wholeNumber(GetParam().text, 1, 1024), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, WholeNumberTest,
    ::testing::Values(NumberCase{"1", 1}, NumberCase{"1024", 1024}, NumberCase{"007", 7},
                      NumberCase{"0", std::nullopt}, NumberCase{"1025", std::nullopt},
                      NumberCase{"abc", std::nullopt}, NumberCase{"", std::nullopt},
                      NumberCase{"-3", std::nullopt}, NumberCase{"+3", std::nullopt},
                      NumberCase{" 3", std::nullopt}, NumberCase{"3 ", std::nullopt},
                      NumberCase{"1.5", std::nullopt}, NumberCase{"0x10", std::nullopt},
                      NumberCase{"99999999999999999999999", std::nullopt}));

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
        LogCase{"an_archive_member", "ld: /srv/juez/build/harness/libharness.a(checks.cpp.o): multiple definition",
                "ld: libharness.a(checks.cpp.o): multiple definition"},
        LogCase{"inside_typographic_quotes", "note: \xE2\x80\x98/srv/juez/tree/asignar_prev.h\xE2\x80\x99 here",
                "note: \xE2\x80\x98" "asignar_prev.h\xE2\x80\x99 here"},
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
    grading::GradeReport merged = grading::mergeReports({a, b, a});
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
    EXPECT_NE(html.find("calificadas el 2026-12-22 a las 21:05 UTC en &lt;b&gt;aula&lt;/b&gt;"),
              std::string::npos);
    EXPECT_LT(html.find("<h1>"), html.find("calificadas el"));
    EXPECT_GT(html.find("0123abcd"), html.find("</table>"));  // the build, at the foot only
    for (const char *verdict : grading::kVerdicts) {
        EXPECT_NE(html.find(".v-" + std::string(verdict) + " { --c: #"), std::string::npos) << verdict;
    }
    EXPECT_NE(html.find("<tr class=\"v-incorrecta\""), std::string::npos);
}

}  // namespace
