// Marks, who a submission is from, feedback, and the files of the learning
// platforms: pure functions over records.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "harness/judge_lines.h"
#include "reports/digest.h"
#include "reports/feedback.h"
#include "reports/gradebook.h"
#include "reports/gradescope.h"
#include "reports/html.h"
#include "reports/identity.h"
#include "reports/junit.h"
#include "reports/marks.h"
#include "reports/record.h"
#include "reports/table.h"
#include "reports/text.h"

namespace {

using reports::GradeRecord;

// Returns the class named name, which must be one.
verdicts::Verdict named(const std::string &name) { return verdicts::verdictNamed(name).value(); }

// Returns a record of the classes named (the extended checks' none when "").
GradeRecord record(const std::string &verdict, const std::string &extraVerdict = "") {
    // An empty extraVerdict leaves the field unset, which stands for extended checks that did not
    // run and is not the same as a failed one.
    GradeRecord r;
    r.name = "a.c";
    r.verdict = named(verdict);
    if (!extraVerdict.empty()) r.extraVerdict = named(extraVerdict);
    return r;
}

// A policy text and one entry to look up in the result. No points means that a person must set the
// mark; max is the highest mark the whole policy can give.
struct PolicyCase {
    const char *text;
    const char *section;  // veredictos or extendidas
    const char *verdict;
    std::optional<double> points;
    double max;
};

class PolicyFileTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(PolicyFileTest, ChangesOnlyWhatItSets) {
    const PolicyCase &c = GetParam();
    reports::MarkPolicy policy = reports::parsePolicy(c.text, "puntos.yaml");
    const auto &table = std::string(c.section) == "veredictos" ? policy.judge : policy.extra;
    EXPECT_EQ(table.at(named(c.verdict)), c.points) << c.text;
    EXPECT_EQ(reports::maxMark(policy), c.max) << c.text;
    EXPECT_EQ(policy.judge.at(verdicts::Verdict::kIncorrecta), 0.0) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PolicyFileTest,
    ::testing::Values(PolicyCase{"veredictos: {}\n", "veredictos", "demasiado_lenta", 5.0, 10},
                      PolicyCase{"# nada\nextendidas: {}\n", "veredictos", "sospechosa", std::nullopt, 10},
                      PolicyCase{"veredictos:\nextendidas:\n", "extendidas", "correcta", 3.0, 10},
                      PolicyCase{"veredictos:\n  demasiado_lenta: 3\n", "veredictos", "demasiado_lenta", 3.0, 10},
                      PolicyCase{"veredictos:\n  sin_veredicto: 0\n", "veredictos", "sin_veredicto", 0.0, 10},
                      PolicyCase{"veredictos:\n  no_compila: revisar\n", "veredictos", "no_compila", std::nullopt, 10},
                      PolicyCase{"extendidas:\n  correcta: 2.5\n", "extendidas", "correcta", 2.5, 9.5},
                      PolicyCase{"veredictos: {correcta: 80}\nextendidas: {correcta: 20, incorrecta: revisar}\n",
                                 "extendidas", "incorrecta", std::nullopt, 100},
                      PolicyCase{"extendidas:\n  incorrecta: 2\n", "extendidas", "incorrecta", 2.0, 10}));

// A policy text that must be refused and the exact message for the teacher.
struct BadPolicyCase {
    const char *text;
    const char *message;
};

class BadPolicyTest : public ::testing::TestWithParam<BadPolicyCase> {};

TEST_P(BadPolicyTest, NamesTheFileTheLineAndWhatIsWrong) {
    const BadPolicyCase &c = GetParam();
    try {
        reports::parsePolicy(c.text, "puntos.yaml");
        ADD_FAILURE() << "accepted: " << c.text;
    } catch (const reports::PolicyError &e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadPolicyTest,
    ::testing::Values(
        BadPolicyCase{"veredictos:\n  correta: 7\n", "puntos.yaml: línea 2: 'correta' no es un veredicto"},
        BadPolicyCase{"", "puntos.yaml: está vacío: escriba los puntos que cambian o no dé --puntos"},
        BadPolicyCase{"# solo un comentario\n",
                      "puntos.yaml: está vacío: escriba los puntos que cambian o no dé --puntos"},
        BadPolicyCase{"veredictos:\n  correcta: siete\n",
                      "puntos.yaml: línea 2: los puntos deben ser un número desde 0 o 'revisar'"},
        BadPolicyCase{"veredictos:\n  incorrecta: -1\n",
                      "puntos.yaml: línea 2: los puntos deben ser un número desde 0 o 'revisar'"},
        BadPolicyCase{"extendidas:\n  correcta: .inf\n",
                      "puntos.yaml: línea 2: los puntos deben ser un número desde 0 o 'revisar'"},
        BadPolicyCase{"veredictos:\n  correcta: [7]\n",
                      "puntos.yaml: línea 2: los puntos deben ser un número desde 0 o 'revisar'"},
        BadPolicyCase{"notas:\n  correcta: 7\n",
                      "puntos.yaml: línea 1: 'notas' no es una sección (veredictos, extendidas, retraso)"},
        BadPolicyCase{"veredictos: 7\n", "puntos.yaml: línea 1: se esperaba 'veredicto: puntos'"},
        BadPolicyCase{"retraso:\n  plazo: mañana\n",
                      "puntos.yaml: línea 2: el plazo debe ser una fecha y hora como \"2027-01-15 23:59\""},
        BadPolicyCase{"retraso:\n  por_dia: 120%\n",
                      "puntos.yaml: línea 2: lo que pierde una entrega tardía debe ser un número de puntos desde 0 o "
                      "un porcentaje ('10%')"},
        BadPolicyCase{"retraso:\n  por_dia: 1\n  fija: 2\n", "puntos.yaml: retraso: por_dia y fija no van juntas"},
        BadPolicyCase{"retraso:\n  tarde: 1\n",
                      "puntos.yaml: línea 2: 'tarde' no es de retraso (plazo, por_dia, fija)"},
        BadPolicyCase{"retraso: 3\n", "puntos.yaml: línea 1: se esperaba 'plazo', 'por_dia' o 'fija'"},
        BadPolicyCase{"- 7\n", "puntos.yaml: se esperaban las secciones veredictos, extendidas y retraso"},
        BadPolicyCase{"veredictos:\n  demasiado_lenta: 9\n",
                      "puntos.yaml: veredictos: demasiado_lenta no puede valer más que correcta"},
        BadPolicyCase{"veredictos:\n  correcta: revisar\n", "puntos.yaml: veredictos: correcta debe tener puntos"},
        BadPolicyCase{"veredictos: {correcta: 0, demasiado_lenta: 0}\nextendidas: {incorrecta: 3}\n",
                      "puntos.yaml: extendidas: incorrecta debe valer menos que la nota máxima"},
        BadPolicyCase{"veredictos: {correcta: 7\n",
                      "puntos.yaml: línea 2: no es YAML válido: una sección entre llaves queda sin cerrar ('}')"},
        BadPolicyCase{"veredictos:\n  correcta: 7\n  correcta: 9\n",
                      "puntos.yaml: línea 3: 'correcta' aparece dos veces"},
        BadPolicyCase{"veredictos: {correcta: 7}\nveredictos: {correcta: 9}\n",
                      "puntos.yaml: línea 2: 'veredictos' aparece dos veces"},
        BadPolicyCase{"veredictos:\n  correcta: 7\n    incorrecta: 1\n",
                      "puntos.yaml: línea 3: no es YAML válido: un ':' donde no cabe (un texto con ':' va entre "
                      "comillas)"},
        BadPolicyCase{"veredictos: [1, 2\n",
                      "puntos.yaml: línea 2: no es YAML válido: una lista queda sin cerrar (']')"},
        BadPolicyCase{"veredictos:\n  correcta: \"\\q\"\n",
                      "puntos.yaml: línea 2: no es YAML válido: un escape desconocido entre comillas dobles"}));

TEST(Policy, AFileThatIsMissingIsNamed) {
    EXPECT_THROW(reports::readPolicy("/nonexistent/puntos.yaml"), reports::PolicyError);
}

// The two classes of a submission and its mark under the default policy; an empty extraVerdict
// means no extended checks, and nullopt a mark left to a person.
struct MarkCase {
    const char *verdict;
    const char *extraVerdict;
    std::optional<double> mark;
};

class DefaultMarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(DefaultMarkTest, FullOnlyWhenBothAreCorrectaAndNeverSilentlyLow) {
    const MarkCase &c = GetParam();
    reports::Mark mark = reports::markFor(reports::defaultPolicy(), record(c.verdict, c.extraVerdict));
    EXPECT_EQ(mark.mark, c.mark) << c.verdict << " " << c.extraVerdict;
    EXPECT_EQ(mark.note.empty(), c.mark.has_value()) << mark.note;
}

// The parts add up: 7 + 3 = 10 with both correcta, and 7 + 0 = 7 when the extended checks fail. A
// correcta without extended checks gets no mark instead of a 7, since nothing is known about the
// other 3 points.
INSTANTIATE_TEST_SUITE_P(Verdicts, DefaultMarkTest,
                         ::testing::Values(MarkCase{"correcta", "correcta", 10.0},
                                           MarkCase{"correcta", "incorrecta", 7.0},
                                           MarkCase{"correcta", "", std::nullopt}, MarkCase{"demasiado_lenta", "", 5.0},
                                           MarkCase{"incorrecta", "", 0.0}, MarkCase{"incorrecta", "incorrecta", 0.0},
                                           MarkCase{"error_de_ejecucion", "", 0.0},
                                           MarkCase{"error_de_memoria", "", 0.0}, MarkCase{"limite_excedido", "", 0.0},
                                           MarkCase{"no_compila", "", 0.0}, MarkCase{"sin_solucion", "", 0.0},
                                           MarkCase{"sospechosa", "", std::nullopt},
                                           MarkCase{"sin_veredicto", "", std::nullopt}));

TEST(Marks, FailedExtendedChecksGiveThePolicysPointsForTheJudgesPart) {
    reports::MarkPolicy policy = reports::parsePolicy("extendidas:\n  incorrecta: 2\n", "puntos.yaml");
    EXPECT_EQ(reports::markFor(policy, record("incorrecta", "incorrecta")).mark, 2.0);
    EXPECT_EQ(reports::markFor(policy, record("incorrecta")).mark, 0.0);
    policy = reports::parsePolicy("extendidas:\n  incorrecta: revisar\n", "puntos.yaml");
    EXPECT_EQ(reports::markFor(policy, record("incorrecta", "incorrecta")).note,
              "sin nota automática para las pruebas extendidas incorrecta: debe revisarla una persona");
}

TEST(Marks, AFolderWhoseSolutionAPersonChoosesGetsNoMarkAndTheFeedbackListsWhatWasNotGraded) {
    GradeRecord undecided = record("sin_solucion");
    undecided.solutionCandidates = {"a.c", "b.c"};
    reports::Mark mark = reports::markFor(reports::defaultPolicy(), undecided);
    EXPECT_FALSE(mark.mark);
    EXPECT_EQ(mark.note, "varios archivos pueden ser la solución: una persona decide cuál se califica");
    GradeRecord graded = record("correcta", "correcta");
    graded.ungradedFiles = {"prueba_main.c: define main"};
    EXPECT_EQ(reports::markFor(reports::defaultPolicy(), graded).mark, 10.0);
    EXPECT_NE(reports::feedbackText(graded).find("\nArchivos que no se calificaron (se califica el que define "
                                                 "asignarPrev y no main):\n  prueba_main.c: define main\n"),
              std::string::npos);
}

struct LateCase {
    const char *policy;
    const char *name;         // the submission's, which for Canvas may say _LATE
    const char *submittedAt;  // Moodle's worksheet's time, or ""
    std::optional<double> mark;
    const char *said;  // what the reports say of it
};

class LateMarkTest : public ::testing::TestWithParam<LateCase> {};

// A correct solution (10 of 10 by default) handed in against the deadline
// 2026-12-18 10:00.
TEST_P(LateMarkTest, ALateSubmissionLosesWhatThePolicySaysAndEveryReportSaysSo) {
    const LateCase &c = GetParam();
    reports::GradeReport report;
    report.submissions = {record("correcta", "correcta")};
    report.submissions[0].name = c.name;
    reports::identifyRecord(report.submissions[0]);
    report.submissions[0].submittedAt = c.submittedAt;
    // No policy text is the default policy (an empty file is refused).
    reports::MarkPolicy policy =
        *c.policy == '\0' ? reports::defaultPolicy() : reports::parsePolicy(c.policy, "puntos.yaml");
    reports::applyPolicy(policy, report);
    const GradeRecord &r = report.submissions[0];
    EXPECT_EQ(r.mark, c.mark);
    EXPECT_EQ(reports::lateText(r), c.said);
    if (r.late) {
        EXPECT_NE(reports::feedbackText(r).find("\nRetraso: " + std::string(c.said) + "\n"), std::string::npos);
        EXPECT_NE(reports::toTable(report).find(" entrega tardía:\n  "), std::string::npos);
        EXPECT_NE(reports::toJunit(report).find(c.said), std::string::npos);
        EXPECT_NE(reports::toHtml(report).find("<b>Retraso:</b> "), std::string::npos);
    }
}

const char kPerDay[] = "retraso:\n  plazo: 2026-12-18 10:00\n  por_dia: 10%\n";
const char kFixed[] = "retraso:\n  plazo: \"2026-12-18T10:00:00\"\n  fija: 3\n";
const char kMoodle[] = "Ana Perez_1234567_assignsubmission_file_";

INSTANTIATE_TEST_SUITE_P(Deadlines, LateMarkTest,
                         ::testing::Values(LateCase{kPerDay, kMoodle, "Friday, 18 December 2026, 9:59 AM", 10.0, ""},
                                           LateCase{kPerDay, kMoodle, "Friday, 18 December 2026, 10:02 AM", 9.0,
                                                    "entregada 2 min tarde; pierde 1 punto"},
                                           LateCase{kPerDay, kMoodle, "domingo, 20 de diciembre de 2026, 13:30", 7.0,
                                                    "entregada 2 días y 3 h tarde; pierde 3 puntos"},
                                           LateCase{kPerDay, kMoodle, "Friday, 1 January 2027, 10:00 AM", 0.0,
                                                    "entregada 14 días tarde; pierde 14 puntos"},
                                           LateCase{kFixed, kMoodle, "Saturday, 19 December 2026, 12:15 AM", 7.0,
                                                    "entregada 14 h y 15 min tarde; pierde 3 puntos"},
                                           LateCase{kFixed, "perezana_LATE_12345_67890_sol.c", "", 7.0,
                                                    "entregada tarde (la plataforma no dice cuánto); pierde 3 puntos"},
                                           LateCase{kPerDay, "perezana_LATE_12345_67890_sol.c", "", std::nullopt,
                                                    "entregada tarde (la plataforma no dice cuánto)"},
                                           LateCase{"", "perezana_LATE_12345_67890_sol.c", "", 10.0,
                                                    "entregada tarde (la plataforma no dice cuánto)"},
                                           LateCase{"", kMoodle, "Friday, 18 December 2026, 10:02 AM", 10.0, ""}));

TEST(Marks, ShownWithoutTrailingZeros) {
    EXPECT_EQ(reports::markText(7), "7");
    EXPECT_EQ(reports::markText(7.5), "7.5");
    EXPECT_EQ(reports::markText(2.25), "2.25");
    EXPECT_EQ(reports::markText(10), "10");
    EXPECT_EQ(reports::markText(0), "0");
}

// A name of a file or folder and the identity read from it; three empty strings mean that no
// platform's layout fits.
struct LayoutCase {
    const char *name;
    const char *platform;
    const char *student;
    const char *studentId;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, NamesTheStudentOrNoOne) {
    const LayoutCase &c = GetParam();
    reports::Identity identity = reports::identify(c.name);
    EXPECT_EQ(identity.platform, c.platform) << c.name;
    EXPECT_EQ(identity.student, c.student) << c.name;
    EXPECT_EQ(identity.studentId, c.studentId) << c.name;
}

// In the Moodle layout the id is the number just before the marker, so a student's name may hold
// underscores itself. In the Canvas layout the id is the first of two numbers, after an optional
// LATE. Refused are an id with a letter, an empty student, a space in a Canvas name, a single
// number, an empty file name, and a folder in front of a Canvas name.
INSTANTIATE_TEST_SUITE_P(
    Names, LayoutTest,
    ::testing::Values(
        LayoutCase{"Ana Maria Perez_1234567_assignsubmission_file_", "moodle", "Ana Maria Perez", "1234567"},
        LayoutCase{"Ana Maria Perez_1234567_assignsubmission_file_/entrega", "moodle", "Ana Maria Perez", "1234567"},
        LayoutCase{"Luis_Gomez_99_assignsubmission_file_solucion.c", "moodle", "Luis_Gomez", "99"},
        LayoutCase{"Eva Ruiz_5_assignsubmission_onlinetext_", "moodle", "Eva Ruiz", "5"},
        LayoutCase{"perezana_12345_67890_archivo.c", "canvas", "perezana", "12345"},
        LayoutCase{"perezana_LATE_12345_67890_mi_archivo.c", "canvas", "perezana", "12345"},
        LayoutCase{"perezana_12345_67890_archivo-1.c", "canvas", "perezana", "12345"},
        LayoutCase{"solucion.c", "", "", ""}, LayoutCase{"alumno/entrega", "", "", ""},
        LayoutCase{"Ana_1234567_assignsubmission_quiz_", "", "", ""},
        LayoutCase{"_1234567_assignsubmission_file_", "", "", ""},
        LayoutCase{"Ana_12a_assignsubmission_file_", "", "", ""}, LayoutCase{"Perez Ana_12345_67890_a.c", "", "", ""},
        LayoutCase{"perezana_12345_archivo.c", "", "", ""}, LayoutCase{"perezana_12345_67890_", "", "", ""},
        LayoutCase{"copia/perezana_12345_67890_a.c", "", "", ""}));

TEST(Identity, FillsTheRecordFromItsName) {
    GradeRecord r = record("correcta");
    r.name = "perezana_12345_67890_a.c";
    reports::identifyRecord(r);
    EXPECT_EQ(r.student, "perezana");
    EXPECT_EQ(r.studentId, "12345");
}

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string, which then shows up as a failed comparison.
std::string fixture(const std::string &name) {
    std::ifstream in(std::string(ASIGNARPREV_EXPECTED_DIR) + "/" + name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A failed check of the statement's tree, with lines of the solution's own,
// one of them hostile.
GradeRecord failedCheck() {
    GradeRecord r = record("incorrecta");
    r.name = "Ana Perez_1234567_assignsubmission_file_";
    r.caseTitle = "Caso abb del enunciado";
    r.diagnostic = "No son el mismo arbol.  Etiquetas son 4 3";
    r.status = 1;
    r.ownLines = 12;
    r.ownOutput = {"visitando 4", "\x1b[31mrojo\xff",
                   "\xc3\xb1"
                   "and\xc3 \xe0\x80\x80 \xed\xa0\x80"};
    r.warnings = {"la solucion define puts, que tambien define la biblioteca o el juez"};
    reports::GradeReport report;
    report.submissions.push_back(r);
    reports::applyPolicy(reports::defaultPolicy(), report);
    return report.submissions[0];
}

TEST(Feedback, AFailedCheckDrawsItsTreeAndTheLinks) {
    EXPECT_EQ(reports::feedbackText(failedCheck()), fixture("feedback_incorrecta.txt"));
}

TEST(Feedback, CompileErrorsNameTheFileAlone) {
    GradeRecord r = record("no_compila");
    r.compileLog =
        "In file included from /home/ta/juez/tree/asignar_prev.h:3,\n"
        "./sol.c: In function 'asignarPrev':\n"
        "./sol.c:5:12: error: expected ';' before '}' token\n"
        "/tmp/x/judges/.build.1/sol.c:7:1: error: 'y' undeclared (in /usr/include/stdio.h)\n";
    std::string text = reports::feedbackText(r);
    EXPECT_NE(text.find("\n  sol.c:5:12: error: expected ';' before '}' token\n"
                        "  sol.c:7:1: error: 'y' undeclared (in stdio.h)\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("/"), std::string::npos) << text;
}

// Returns r marked by the default policy, as a grading leaves it.
GradeRecord marked(const GradeRecord &r) {
    reports::GradeReport report;
    report.submissions.push_back(r);
    reports::applyPolicy(reports::defaultPolicy(), report);
    return report.submissions[0];
}

// Returns a record of the class named, of a file named name, with its case
// and diagnostic, ended by signal when it is not 0, with the lines it wrote
// on standard error.
GradeRecord ran(const std::string &verdict, const std::string &name, const std::string &caseTitle,
                const std::string &diagnostic, int signal = 0, const std::vector<std::string> &ownStderr = {}) {
    // Leaves the record unmarked, so that callers can fill in further fields before they pass it
    // to marked.
    GradeRecord r = record(verdict);
    r.name = name;
    r.caseTitle = caseTitle;
    r.diagnostic = diagnostic;
    // A signal of 0 leaves the field as it was, which is how a run that ended by itself is told
    // from a killed one.
    if (signal != 0) r.signal = signal;
    r.ownStderr = ownStderr;
    return r;
}

// Returns a file that does not link, with the linker's log (its first
// failure is the diagnostic, as the grader chooses it).
GradeRecord unlinked(const std::string &name, const std::string &log, const std::string &failure) {
    // The failure is passed on as the diagnostic and the log is kept whole beside it, so both
    // fields hold the same line.
    GradeRecord r = ran("no_compila", name, "", failure);
    r.compileLog = log;
    return marked(r);
}

// The linker's own words for a file that defines main (as the grader keeps
// them), and for one that calls a function it never defines (as ld writes
// them).
GradeRecord definesMain() {
    // This line is placed word for word inside the log below, between the linker's heading and its
    // closing error, so diagnostic and log cannot drift apart.
    const std::string failure =
        "main.cpp:(.text.startup+0x0): multiple definition of `main'; "
        "judges/.build.c5TfV3/solucion.o:defines_main.c:(.text.startup+0x0): first defined here";
    return unlinked("defines_main.c",
                    "ld: libharness_main.a(main.cpp.o): in function `main':\n" + failure +
                        "\ncollect2: error: ld returned 1 exit status\n",
                    failure);
}

GradeRecord undefinedReference() {
    // The function's name stands between a backquote and an apostrophe, as ld writes it, and the
    // heading above it in the log holds a temporary path.
    const std::string failure = "undefined_ref.c:(.text+0x1): undefined reference to `enlazar'";
    return unlinked("undefined_ref.c",
                    "/usr/bin/ld: /tmp/judges/.build.adIMAd/solucion.o: in function `asignarPrev':\n" + failure +
                        "\ncollect2: error: ld returned 1 exit status\n",
                    failure);
}

// Returns count lines of a solution's own debugging output.
std::vector<std::string> debugLines(int count) {
    // Numbers the lines from 1, so that the expected text shows which of them were kept and which
    // were left out.
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("depurando " + std::to_string(i));
    return lines;
}

// What the C++ runtime and glibc print as they abort a run, alone or after
// more lines of the solution's than the text shows.
GradeRecord throwsOut() {
    // Signal 6 is SIGABRT, the way an uncaught exception ends a C++ program. The message of the
    // exception is the solution's own text and carries a terminal escape, which tests that it is
    // cleaned like other output.
    return marked(ran("error_de_ejecucion", "throws.cpp", harness::kRightChildCaseTitle, "SIGABRT", 6,
                      {"terminate called after throwing an instance of 'std::runtime_error'",
                       "  what():  no se que hacer\x1b[2J", "Aborted"}));
}

GradeRecord freesAStrangePointer() {
    return marked(ran("error_de_ejecucion", "aborts_free.c", harness::kNullCaseTitle, "SIGABRT", 6,
                      {"free(): invalid pointer", "Aborted"}));
}

GradeRecord debugsThenThrows() {
    // The runtime's three lines come last, at places 13 to 15 after twelve of the solution's. A
    // text that showed only the first lines would lose the cause of the failure.
    std::vector<std::string> lines = debugLines(12);
    lines.insert(lines.end(),
                 {"terminate called after throwing an instance of 'std::out_of_range'",
                  "  what():  vector::_M_range_check: __n (which is 7) >= this->size() (which is 7)", "Aborted"});
    return marked(ran("error_de_ejecucion", "debug.cpp", harness::kStatementCaseTitle, "SIGABRT", 6, lines));
}

// A run killed at the time limit after some lines of its own (they are not
// the runtime's), and one not ended by a signal that wrote more lines on
// standard error than the text shows.
GradeRecord killedAtTheLimit() {
    GradeRecord r = ran("limite_excedido", "loops_forever.c", harness::kStatementCaseTitle,
                        "limite de tiempo_cpu (30 s)", 9, debugLines(3));
    r.limit = "tiempo_cpu";
    return marked(r);
}

// Has the same twelve lines as debugsThenThrows but no signal, so there are no last words of a
// runtime to look for among them.
GradeRecord writesOnStderr() {
    return marked(ran("incorrecta", "debug.c", harness::kOneNodeCaseTitle,
                      "No son el mismo arbol.  Uno es NULL, el otro no", 0, debugLines(12)));
}

// A too-slow file as the grader keeps it: its one round stopped at the
// threshold (a lower bound, from the fixture's quadratic.c), or its rounds
// measured to the end.
GradeRecord tooSlow(bool stopped) {
    GradeRecord r =
        ran("demasiado_lenta", "quadratic.c", "Benchmark de asignarPrev", "Lo siento: su solucion es demasiado lenta");
    r.status = 1;
    r.referenceMs = 3924;
    // An exponent close to 2: the time grows about as the square of the number of nodes.
    r.growthExponent = 1.97;
    if (stopped) {
        // A round holds the reference's time, the solution's time and whether it was stopped. With
        // a stopped round the 7142 ms say only that the solution takes at least that long.
        r.rounds = {{3867, 7142, true}};
        r.overheadPct = 81, r.timeMs = 7142, r.verdictReferenceMs = 3867, r.stoppedEarly = true;
    } else {
        // The verdict rests on the first round here: 10596 ms against 3867 ms is 6729 / 3867 =
        // 1.74 more, hence the 174 below. The 81 is kept apart as the overhead found first.
        r.rounds = {{3867, 10596, false}, {3902, 12080, false}};
        r.firstOverheadPct = 81;
        r.overheadPct = 174, r.timeMs = 10596, r.verdictReferenceMs = 3867;
    }
    return marked(r);
}

// FeedbackCase holds pointers to functions without parameters, so each value of stopped needs a
// function of its own.
GradeRecord stoppedEarly() { return tooSlow(true); }
GradeRecord measuredInRounds() { return tooSlow(false); }

// Flagged by what it calls, before any time was compared (the fixture's
// exits_early.c).
GradeRecord callsExit() {
    // The diagnostic sums up the finding in one line and the warnings name each call with its
    // reason; the text is made from a record that has both.
    GradeRecord r = ran("sospechosa", "exits_early.c", harness::kNullCaseTitle,
                        "lo que la solucion llama o define: exit (termina o crea procesos)");
    r.warnings = {"exit: termina o crea procesos"};
    return marked(r);
}

// Sorts the nodes it visits by label: right on every search tree, wrong on
// the one whose in-order labels are 1, 2, 1.
GradeRecord sortsByLabel() {
    // The diagnostic speaks of labels although the links are what is wrong, so the expected text
    // has to make the difference clear.
    GradeRecord r = ran("incorrecta", "sorts_by_label.c", harness::kBothChildrenCaseTitle,
                        "No son el mismo arbol.  Etiquetas son 2 1");
    r.status = 1;
    return marked(r);
}

// Passes the judge and fails the extended checks: the line of a solution
// that keeps a stack of 256 nodes.
GradeRecord failsTheExtendedChecks() {
    // A chain of 257 nodes is the shortest that does not fit in a stack of 256. The same line
    // serves as diagnostic and as extraDiagnostic.
    const char *line =
        "cadena izquierda de 257 nodos, detras de un nodo de entrada: el prev del nodo 1 (posicion 1 de 257) "
        "apunta al propio nodo (nunca se escribio); debia apuntar ...";
    GradeRecord r = ran("incorrecta", "fixed_stack_256.c", verdicts::kExtraCase, line);
    // The judge itself ended well, with status 0; the class is incorrecta because of the extended
    // checks alone.
    r.status = 0;
    r.extraVerdict = verdicts::Verdict::kIncorrecta;
    r.extraDiagnostic = line;
    return marked(r);
}

// Links nothing once the benchmark starts (the fixture's skips_benchmark.c):
// the check of a call drawn at random fails.
GradeRecord skipsTheBenchmark() {
    // Takes the heading of the benchmark as its case, so the feedback has no small tree of a check
    // to draw.
    GradeRecord r =
        ran("incorrecta", "skips_benchmark.c", harness::kBenchmarkHeading, "El valor retornado debio ser 5123, no 0");
    r.status = 1;
    return marked(r);
}

// The maker runs inside the test and not while the suite is being set up; kind becomes the last
// part of the test's name.
struct FeedbackCase {
    const char *kind;
    GradeRecord (*make)();
    const char *expected;  // the whole text, under tests/expected
};

class FeedbackTextTest : public ::testing::TestWithParam<FeedbackCase> {};

TEST_P(FeedbackTextTest, KeepsTheCauseOfTheFailure) {
    EXPECT_EQ(reports::feedbackText(GetParam().make()), fixture(GetParam().expected));
}

// Several rows form pairs that differ in one thing: an exception alone or after many lines, lines
// on standard error with a signal or without one, and a slow file stopped early or measured to the
// end. The names may hold only letters, digits and underscores, as GoogleTest asks of them.
INSTANTIATE_TEST_SUITE_P(
    Records, FeedbackTextTest,
    ::testing::Values(FeedbackCase{"MultipleDefinition", definesMain, "feedback_enlace_main.txt"},
                      FeedbackCase{"UndefinedReference", undefinedReference, "feedback_enlace_indefinida.txt"},
                      FeedbackCase{"UncaughtException", throwsOut, "feedback_excepcion.txt"},
                      FeedbackCase{"InvalidFree", freesAStrangePointer, "feedback_free.txt"},
                      FeedbackCase{"ExceptionAfterDebugLines", debugsThenThrows, "feedback_excepcion_tras_lineas.txt"},
                      FeedbackCase{"StderrWithoutSignal", writesOnStderr, "feedback_stderr.txt"},
                      FeedbackCase{"StderrBeforeALimit", killedAtTheLimit, "feedback_limite.txt"},
                      FeedbackCase{"StoppedAtTheThreshold", stoppedEarly, "feedback_cortada.txt"},
                      FeedbackCase{"MeasuredInRounds", measuredInRounds, "feedback_rondas.txt"},
                      FeedbackCase{"ForbiddenCall", callsExit, "feedback_simbolos.txt"},
                      FeedbackCase{"LabelsComparedNotLinks", sortsByLabel, "feedback_etiquetas.txt"},
                      FeedbackCase{"FailsOnlyTheExtendedChecks", failsTheExtendedChecks, "feedback_extendidas.txt"},
                      FeedbackCase{"FailsACheckInTheBenchmark", skipsTheBenchmark, "feedback_benchmark.txt"}),
    [](const ::testing::TestParamInfo<FeedbackCase> &info) { return std::string(info.param.kind); });

// The grader's report of tests/feedback/*.c, files written as the faults
// that students meet: each text says what a student can act on (the case,
// the tree and its depth, the limit, what was found against what was
// expected), whole, as tests/feedback/expected/ holds it.
class FixtureFeedbackTest : public ::testing::TestWithParam<const char *> {};

TEST_P(FixtureFeedbackTest, SaysWhatToActOn) {
    std::string folder = std::string(ASIGNARPREV_SOURCE_DIR) + "/tests/feedback/";
    std::ifstream in(folder + "clase.json", std::ios::binary);
    std::ostringstream json;
    json << in.rdbuf();
    std::string name = std::string(GetParam()) + ".txt", expected;
    for (const auto &[file, text] : reports::feedbackFiles(reports::fromJson(json.str()))) {
        if (file == name) expected = text;
    }
    std::ifstream wanted(folder + "expected/" + name, std::ios::binary);
    std::ostringstream content;
    content << wanted.rdbuf();
    EXPECT_EQ(expected, content.str());
}

INSTANTIATE_TEST_SUITE_P(Files, FixtureFeedbackTest,
                         ::testing::Values("printf_debug.c", "big_frame.c", "marco_1k.c", "exp_last.c",
                                           "bounded_stack.c", "signo_visitado.c", "uno_de_mas.c"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// A growth exponent and the words that the feedback must use for it.
struct GrowthCase {
    double exponent;
    const char *words;
};

class GrowthWordsTest : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(GrowthWordsTest, SaysHowATooSlowTimeGrows) {
    GradeRecord r = stoppedEarly();
    r.growthExponent = GetParam().exponent;
    EXPECT_NE(reports::feedbackText(r).find(std::string("Su tiempo ") + GetParam().words + " en cadenas"),
              std::string::npos)
        << reports::feedbackText(r);
}

// An exponent near a whole number is told as that power: 1.75 and 2.49 both round to 2, and 3.1 to
// 3. Up to 1.24 the time counts as linear, while 1.5 lies too far from either power and gets words
// of its own.
INSTANTIATE_TEST_SUITE_P(Exponents, GrowthWordsTest,
                         ::testing::Values(GrowthCase{0.93, "crece linealmente"}, GrowthCase{1.24, "crece linealmente"},
                                           GrowthCase{1.5, "crece más que linealmente, sin llegar a n^2,"},
                                           GrowthCase{1.75, "crece como n^2"}, GrowthCase{2.49, "crece como n^2"},
                                           GrowthCase{3.1, "crece como n^3"}));

TEST(Feedback, GrowthIsToldOnlyForATooSlowFile) {
    GradeRecord r = marked(record("correcta", "correcta"));
    r.linkRatio = 1.02, r.growthExponent = 1.01;
    EXPECT_EQ(reports::feedbackText(r).find("Su tiempo"), std::string::npos) << reports::feedbackText(r);
}

TEST(Feedback, TimeMismatchKeepsItsHeadline) {
    for (const char *diagnostic : {"el juez midio 120 ms y el proceso uso 3400 ms de CPU",
                                   "Tiempo imposible: la medicion del benchmark fue alterada durante la ejecucion"}) {
        GradeRecord r = record("sospechosa");
        r.diagnostic = diagnostic;
        EXPECT_NE(reports::feedbackText(r).find("sospechosa: el tiempo que imprimió el juez no cuadra"),
                  std::string::npos)
            << diagnostic;
    }
}

TEST(Feedback, FileNamesStayInTheFolderAndApart) {
    reports::GradeReport report;
    for (const char *name : {"../../etc/passwd", "a b.c", "a_b.c", ".oculto", "", "Ana/entrega"}) {
        report.submissions.push_back(record("correcta"));
        report.submissions.back().name = name;
    }
    std::vector<std::string> names;
    for (const auto &file : reports::feedbackFiles(report)) names.push_back(file.first);
    EXPECT_EQ(names, (std::vector<std::string>{"_.._.._etc_passwd.txt", "a_b.c.txt", "a_b.c-2.txt", "_.oculto.txt",
                                               "_.txt", "Ana_entrega.txt"}));
}

// A raw value and the field as it must stand in the CSV file, with its quotes.
struct CsvCase {
    const char *value;
    const char *field;
};

class CsvFieldTest : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvFieldTest, QuotesWhatNeedsItAndDisarmsFormulas) {
    EXPECT_EQ(reports::csvField(GetParam().value), GetParam().field);
}

// Quotes inside a field are doubled. A value that starts with =, +, - or @ gets an apostrophe in
// front and is quoted even when it has no comma, so a plain -2 becomes text as well.
INSTANTIATE_TEST_SUITE_P(Fields, CsvFieldTest,
                         ::testing::Values(CsvCase{"Ana Perez", "Ana Perez"}, CsvCase{"a,b", "\"a,b\""},
                                           CsvCase{"di \"hola\"", "\"di \"\"hola\"\"\""},
                                           CsvCase{"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                                           CsvCase{"+1", "\"'+1\""}, CsvCase{"@a", "\"'@a\""},
                                           CsvCase{"-2", "\"'-2\""}));

// One student of each platform and one whom no layout names.
reports::GradeReport classOfThree() {
    reports::GradeReport report;
    report.submissions = {record("correcta", "incorrecta"), record("demasiado_lenta"), record("sospechosa")};
    report.submissions[0].name = "Ana Perez_1234567_assignsubmission_file_";
    report.submissions[1].name = "perezana_LATE_12345_67890_sol.c";
    report.submissions[2].name = "luis.c";
    reports::applyPolicy(reports::defaultPolicy(), report);
    return report;
}

TEST(Gradebook, MoodleWorksheetHasItsHeaderAndOneRowPerParticipant) {
    reports::GradeReport report = classOfThree();
    reports::Gradebook book = reports::toMoodleWorksheet(report);
    std::string feedback = reports::feedbackText(report.submissions[0]);
    EXPECT_EQ(book.csv,
              "Identifier,Full name,Grade,Feedback comments\n"
              "Participant 1234567,Ana Perez,7,\"<pre>" +
                  feedback + "</pre><!-- asignarprev-grade " +
                  reports::sha256Hex("7\n<pre>" + feedback + "</pre>").substr(0, 16) + " -->\"\n");
    EXPECT_EQ(book.leftOut.size(), 2u);
}

TEST(Gradebook, CanvasImportHasItsColumnsPointsAndOneRowPerStudent) {
    reports::Gradebook book = reports::toCanvasGradebook(classOfThree(), "asignarPrev (4242)");
    EXPECT_EQ(book.csv,
              "Student,ID,SIS User ID,SIS Login ID,Section,asignarPrev (4242)\n"
              "Points Possible,,,,,10\n"
              "perezana,12345,,,,5\n");
    EXPECT_EQ(book.leftOut.size(), 2u);
}

TEST(Gradebook, ACanvasResubmissionCountsOverTheFirstUpload) {
    reports::GradeReport report = classOfThree();
    report.submissions[2].name = "perezana_12345_67891_sol-1.c";
    reports::Gradebook book = reports::toCanvasGradebook(report, "t");
    EXPECT_EQ(book.csv, "Student,ID,SIS User ID,SIS Login ID,Section,t\nPoints Possible,,,,,10\nperezana,12345,,,,\n");
    ASSERT_EQ(book.leftOut.size(), 2u);
    EXPECT_EQ(book.leftOut[1].name, "perezana_LATE_12345_67890_sol.c");
    EXPECT_EQ(book.leftOut[1].why, "cuenta otra entrega de perezana, perezana_12345_67891_sol-1.c (la última)");
}

TEST(Gradescope, ResultsHoldTheScoreAndATestPerCheck) {
    GradeRecord r = classOfThree().submissions[0];
    nlohmann::json results = nlohmann::json::parse(reports::toGradescopeResults(r, reports::defaultPolicy(), 1.5));
    EXPECT_EQ(results["score"], 7.0);
    EXPECT_EQ(results["max_score"], 10.0);
    EXPECT_EQ(results["output"], reports::feedbackText(r));
    ASSERT_EQ(results["tests"].size(), 2u);
    EXPECT_EQ(results["tests"][0]["status"], "passed");
    EXPECT_EQ(results["tests"][0]["score"], 7.0);
    EXPECT_EQ(results["tests"][1]["status"], "failed");
    EXPECT_EQ(results["tests"][1]["max_score"], 3.0);
    EXPECT_FALSE(results["extra_data"]["needs_review"]);
}

TEST(Gradescope, ASubmissionForAPersonScoresNothingButSaysSo) {
    GradeRecord r = classOfThree().submissions[2];
    nlohmann::json results = nlohmann::json::parse(reports::toGradescopeResults(r, reports::defaultPolicy(), 1.5));
    EXPECT_EQ(results["score"], 0.0);
    EXPECT_TRUE(results["extra_data"]["needs_review"]);
    EXPECT_NE(results["output"].get<std::string>().find("la pondrá una persona"), std::string::npos);
}

TEST(Reports, MarkFieldsReadBackAndAreNullInOldReports) {
    reports::GradeReport report = classOfThree();
    report.judgeBuild = "b";
    std::string json = reports::toJson(report);
    EXPECT_EQ(reports::toJson(reports::fromJson(json)), json);
    nlohmann::json old = nlohmann::json::parse(json);
    for (const char *key : {"student", "student_id", "mark", "max_mark", "mark_note"}) {
        old["submissions"][0].erase(key);
    }
    GradeRecord read = reports::fromJson(old.dump()).submissions[0];
    EXPECT_FALSE(read.mark);
    EXPECT_EQ(read.maxMark, 0);
    EXPECT_EQ(reports::markShown(read), "-");
}

}  // namespace
