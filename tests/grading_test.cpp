// The grader's pure parts: finding submissions, reading a run's outcome and
// writing the reports.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "grade.h"
#include "html.h"
#include "identity.h"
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
                                            "es relativo a la maquina y la carga de su parte)\n"),
              std::string::npos);
    EXPECT_EQ(merged.shards, (std::vector<int>{1, 2}));
    EXPECT_FALSE(merged.partial);
    EXPECT_EQ(merged.listing, "l");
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
        RefusedMerge{"another build", {part(1, 2, "a.c"), with(part(2, 2, "b.c"), "y", "l")},
                     "compilaciones distintas del juez (x y y)"},
        RefusedMerge{"another folder", {part(1, 2, "a.c"), with(part(2, 2, "b.c"), "x", "m")},
                     "carpetas de entregas distintas"},
        RefusedMerge{"another division", {part(1, 2, "a.c"), part(2, 3, "b.c")},
                     "divisiones distintas: en 2 y en 3 partes"},
        RefusedMerge{"a share twice", {part(1, 2, "a.c"), part(2, 2, "b.c"), part(2, 2, "c.c")},
                     "la parte 2/2 esta en dos informes"},
        RefusedMerge{"a share beyond N", {part(1, 2, "a.c"), part(3, 2, "b.c")},
                     "dice tener la parte 3/2, que no existe"},
        RefusedMerge{"a submission twice", {part(1, 2, "a.c"), part(2, 2, "a.c")},
                     "la entrega a.c esta en dos informes"},
        RefusedMerge{"three of four", {part(1, 4, "a.c"), part(4, 4, "b.c")},
                     "faltan las partes 2/4, 3/4 (--parcial"},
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

TEST(Identity, HashIsFnv1aSoThatEveryHostSplitsTheFolderAlike) {
    EXPECT_EQ(grading::stableHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(grading::stableHash("a"), 0xaf63dc4c8601ec8cull);
}

TEST(Identity, GradingBuildHoldsTheJudgesBuildAndTheRules) {
    std::string rules = grading::graderRules();
    EXPECT_NE(rules.find(std::to_string(grading::kSuspectSlackMs) + " ms"), std::string::npos) << rules;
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
    EXPECT_FALSE(grading::writeWhole("/nonexistent-folder/r.json", "{}"));
}

TEST(Reference, MedianOfTheRuns) {
    EXPECT_EQ(grading::medianMs({5200, 4900, 9800}), 5200);
    EXPECT_EQ(grading::medianMs({5000}), 5000);
}

}  // namespace
