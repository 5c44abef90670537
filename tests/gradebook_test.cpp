// Gradebooks read from the platforms' downloads and written back, and the
// texts that the table, the page and the feedback show: pure functions.
#include "reports/gradebook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "reports/feedback.h"
#include "reports/gradescope.h"
#include "reports/marks.h"
#include "reports/table.h"
#include "reports/text.h"
#include "run/files.h"

namespace {

using reports::GradeRecord;

// The path starts at ASIGNARPREV_SOURCE_DIR, which the build sets, and not at the working
// directory.
std::string gradebookFile(const std::string &name) {
    return run::readFile(std::string(ASIGNARPREV_SOURCE_DIR) + "/tests/gradebooks/" + name);
}

// Without a third argument extraVerdict stays empty. No mark is set here: a test that needs marks
// runs applyPolicy once its report is filled.
GradeRecord entry(const std::string &name, verdicts::Verdict verdict,
                  std::optional<verdicts::Verdict> extra = std::nullopt) {
    GradeRecord r;
    r.name = name;
    r.verdict = verdict;
    r.extraVerdict = extra;
    return r;
}

// A Moodle class: Ana's file passes everything; Alvaro sent a file that
// fails and an online text; a file named by no platform; Zoe sent nothing.
reports::GradeReport moodleClass() {
    using verdicts::Verdict;
    reports::GradeReport report;
    report.submissions = {
        entry("Ana Perez_1234567_assignsubmission_file_", Verdict::kCorrecta, Verdict::kCorrecta),
        entry("luis.c", Verdict::kCorrecta, Verdict::kCorrecta),
        entry("\xc3\x81lvaro N\xc3\xba\xc3\xb1"
              "ez_2345678_assignsubmission_file_",
              Verdict::kIncorrecta),
        entry("\xc3\x81lvaro N\xc3\xba\xc3\xb1"
              "ez_2345678_assignsubmission_onlinetext_",
              Verdict::kSinSolucion),
    };
    report.submissions[2].caseTitle = "Caso abb del enunciado";
    report.submissions[2].diagnostic = "No son el mismo arbol.  Etiquetas son 4 3";
    reports::applyPolicy(reports::defaultPolicy(), report);
    return report;
}

reports::Gradebook filledMoodle(const reports::GradeReport &report) {
    reports::Roster roster = reports::readMoodleWorksheet(gradebookFile("moodle_hoja.csv"), "hoja.csv", 10);
    return reports::fillRoster(roster, report, {0.0}, "hoja.csv");
}

TEST(MoodleRoster, KeepsEveryColumnAndStudentAndFillsGradeAndFeedback) {
    reports::GradeReport report = moodleClass();
    std::string written = filledMoodle(report).csv;
    EXPECT_EQ(written, gradebookFile("moodle_hoja-notas.csv"));
    std::vector<std::vector<std::string>> rows = reports::readCsv(written, "x");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], reports::readCsv(gradebookFile("moodle_hoja.csv"), "x")[0]);
    EXPECT_EQ(rows[1][4], "10");
    EXPECT_EQ(rows[1][9].rfind("<pre>" + reports::htmlText(reports::feedbackText(report.submissions[0])) +
                                   "</pre><!-- asignarprev-grade ",
                               0),
              0u);
    EXPECT_EQ(rows[1][7], "Friday, 18 December 2026, 10:02 AM");
}

TEST(MoodleRoster, ASpanishWorksheetIsFilledAsAnEnglishOneUnderItsOwnHeadings) {
    reports::GradeReport report = moodleClass();
    std::string download = gradebookFile("moodle_hoja_es.csv");
    reports::Roster roster = reports::readMoodleWorksheet(download, "hoja.csv", 10);
    reports::Gradebook book = reports::fillRoster(roster, report, {0.0}, "hoja.csv");
    std::string headings = download.substr(0, download.find('\n') + 1);
    EXPECT_EQ(book.csv.substr(0, headings.size()), headings) << "the download's headings, byte for byte";
    std::vector<std::vector<std::string>> spanish = reports::readCsv(book.csv, "x");
    std::vector<std::vector<std::string>> english = reports::readCsv(filledMoodle(report).csv, "x");
    std::vector<std::vector<std::string>> downloaded = reports::readCsv(download, "x");
    ASSERT_EQ(spanish.size(), english.size());
    for (size_t i = 1; i < spanish.size(); ++i) {
        ASSERT_EQ(spanish[i].size(), downloaded[i].size());
        for (size_t column = 0; column < spanish[i].size(); ++column) {
            bool filled = column == 4 || column == 9;  // Calificación, Comentarios de retroalimentación
            EXPECT_EQ(spanish[i][column], filled ? english[i][column] : downloaded[i][column]) << i << ", " << column;
        }
    }
    ASSERT_EQ(book.absent.size(), 1u);
    EXPECT_EQ(book.absent[0].name, "Participante 3456789, Zoe Ruiz");

    // Filled again over itself with Ana's grade changed by hand: only hers is a person's.
    std::string reviewed = book.csv;
    reviewed.replace(reviewed.find("Ana Perez,ana.perez@example.edu,Enviado para calificar,10,"),
                     std::strlen("Ana Perez,ana.perez@example.edu,Enviado para calificar,10,"),
                     "Ana Perez,ana.perez@example.edu,Enviado para calificar,\"6,5\",");
    reports::Roster earlier = reports::readMoodleWorksheet(reviewed, "hoja-notas.csv", 10);
    reports::Gradebook again = reports::fillRoster(roster, report, {0.0, &earlier}, "hoja.csv");
    ASSERT_EQ(again.kept.size(), 1u);
    EXPECT_EQ(again.kept[0].name, "Participante 1234567, Ana Perez");
    EXPECT_EQ(reports::readCsv(again.csv, "x")[1][4], "6,5");
}

TEST(MoodleRoster, AFileBesideAnOnlineTextCountsAsTheFile) {
    reports::GradeReport report = moodleClass();
    reports::Gradebook book = filledMoodle(report);
    std::vector<std::vector<std::string>> rows = reports::readCsv(book.csv, "x");
    EXPECT_EQ(rows[2][4], "0");
    EXPECT_NE(rows[2][9].find("incorrecta"), std::string::npos);
    ASSERT_EQ(book.leftOut.size(), 2u);
    EXPECT_EQ(book.leftOut[0].name, "luis.c");
    EXPECT_EQ(book.leftOut[0].why, "su nombre no es el de una descarga de Moodle");
    EXPECT_EQ(book.leftOut[1].name, report.submissions[3].name);
    EXPECT_EQ(book.leftOut[1].why.rfind("cuenta otra entrega de ", 0), 0u);
    EXPECT_NE(book.leftOut[1].why.find("(la de archivo)"), std::string::npos);
}

TEST(MoodleRoster, AStudentWithoutASubmissionIsMarkedListedAndGivenItsMark) {
    reports::Gradebook book = filledMoodle(moodleClass());
    std::vector<std::string> zoe = reports::readCsv(book.csv, "x")[3];
    EXPECT_EQ(zoe[4], "0");
    EXPECT_EQ(zoe[9].rfind("Sin entrega.<!-- asignarprev-grade ", 0), 0u);
    ASSERT_EQ(book.absent.size(), 1u);
    EXPECT_EQ(book.absent[0].name, "Participant 3456789, Zoe Ruiz");
    EXPECT_EQ(book.absent[0].why, "sin entrega: 0");
    reports::Roster roster = reports::readMoodleWorksheet(gradebookFile("moodle_hoja.csv"), "hoja.csv", 10);
    reports::Gradebook forAPerson = reports::fillRoster(roster, moodleClass(), {std::nullopt}, "hoja.csv");
    EXPECT_EQ(reports::readCsv(forAPerson.csv, "x")[3][4], "");
    EXPECT_EQ(forAPerson.absent[0].why, "sin entrega: la nota la pone una persona");
}

TEST(MoodleRoster, ASubmissionOfNoOneInTheWorksheetIsNamed) {
    reports::GradeReport report = moodleClass();
    report.submissions[0].name = "Eva Gil_7777777_assignsubmission_file_";
    reports::Gradebook book = filledMoodle(report);
    ASSERT_EQ(book.leftOut.size(), 3u);
    EXPECT_EQ(book.leftOut[2].name, "Eva Gil_7777777_assignsubmission_file_");
    EXPECT_EQ(book.leftOut[2].why, "su estudiante, 7777777, no está en hoja.csv");
    EXPECT_EQ(book.absent.size(), 2u);
}

TEST(CanvasRoster, KeepsItsColumnsAndRowsAndCountsTheLatestResubmission) {
    using verdicts::Verdict;
    reports::GradeReport report;
    report.submissions = {entry("nunezalvaro_23456_501_sol-1.c", Verdict::kCorrecta, Verdict::kCorrecta),
                          entry("nunezalvaro_23456_500_sol.c", Verdict::kIncorrecta),
                          entry("perezana_LATE_12345_502_sol.c", Verdict::kDemasiadoLenta)};
    reports::applyPolicy(reports::defaultPolicy(), report);
    reports::Roster roster =
        reports::readCanvasGradebook(gradebookFile("canvas_libro.csv"), "libro.csv", "asignarPrev", 10);
    reports::Gradebook book = reports::fillRoster(roster, report, {0.0}, "libro.csv");
    EXPECT_EQ(book.csv,
              "Student,ID,SIS User ID,SIS Login ID,Section,Tarea 1 (1001),asignarPrev (4242),Current Score\r\n"
              "    Points Possible,,,,,5.00,10.00,(read only)\r\n"
              "\"Perez, Ana\",12345,A001,aperez,Grupo 1,5.00,5,100.00\r\n"
              "\"Nunez, Alvaro\",23456,A002,anunez,Grupo 1,4.00,10,80.00\r\n"
              "\"Student, Test\",99999,,,Grupo 1,,0,\r\n");
    ASSERT_EQ(book.leftOut.size(), 1u);
    EXPECT_EQ(book.leftOut[0].name, "nunezalvaro_23456_500_sol.c");
    ASSERT_EQ(book.absent.size(), 1u);
    EXPECT_EQ(book.absent[0].name, "99999, Student, Test");
}

// A worksheet as the grader filled it, with a person's changes to rows of it.
std::vector<std::vector<std::string>> reviewed(const std::string &csv,
                                               const std::vector<std::pair<size_t, std::string>> &grades,
                                               const std::vector<std::pair<size_t, std::string>> &comments) {
    std::vector<std::vector<std::string>> rows = reports::readCsv(csv, "x");
    for (const auto &[row, grade] : grades) rows[row][2] = grade;
    for (const auto &[row, comment] : comments) rows[row][3] = comment;
    return rows;
}

std::string csvOf(const std::vector<std::vector<std::string>> &rows) {
    std::string csv;
    for (const std::vector<std::string> &row : rows) {
        for (size_t i = 0; i < row.size(); ++i) csv += (i > 0 ? "," : "") + reports::csvQuoted(row[i]);
        csv += "\n";
    }
    return csv;
}

// Ten Moodle students, every second one's verdict left to a person; a
// person then grades six rows of the filled worksheet by hand (five of
// those left to them, one the grader had marked), two with a comment.
TEST(HandGrades, AReviewedWorksheetKeepsEveryRowAPersonEnteredAcrossTwoGradingsAndNamesThem) {
    using verdicts::Verdict;
    reports::GradeReport report;
    for (int i = 0; i < 10; ++i) {
        report.submissions.push_back(
            entry("Estudiante " + std::to_string(i) + "_10000" + std::to_string(i) + "_assignsubmission_file_",
                  i % 2 == 0 ? Verdict::kSospechosa : Verdict::kCorrecta, Verdict::kCorrecta));
    }
    reports::applyPolicy(reports::defaultPolicy(), report);
    reports::Roster download = reports::readMoodleWorksheet(reports::toMoodleWorksheet(report).csv, "h.csv", 10);
    reports::Gradebook first = reports::fillRoster(download, report, {0.0}, "h.csv");
    EXPECT_TRUE(first.kept.empty());
    std::vector<std::pair<size_t, std::string>> grades = {{1, "7"}, {3, "6,5"}, {5, "8.00"},
                                                          {7, "0"}, {9, " 9"},  {2, "4"}};
    std::vector<std::pair<size_t, std::string>> comments = {{3, "Revisado: usa \"fork\",\nsin mala fe."},
                                                            {2, "<p>Copia parcial</p>"}};
    std::vector<std::vector<std::string>> byHand = reviewed(first.csv, grades, comments);
    std::string standing = csvOf(byHand);
    for (int grading_ = 0; grading_ < 2; ++grading_) {
        reports::Roster earlier = reports::readMoodleWorksheet(standing, "h-notas.csv", 10);
        reports::Gradebook again = reports::fillRoster(download, report, {0.0, &earlier}, "h.csv");
        std::vector<std::vector<std::string>> rows = reports::readCsv(again.csv, "x");
        for (const auto &[row, grade] : grades) {
            EXPECT_EQ(rows[row][2], byHand[row][2]) << "row " << row;
            EXPECT_EQ(rows[row][3], byHand[row][3]) << "row " << row;
        }
        ASSERT_EQ(again.kept.size(), 6u);
        EXPECT_EQ(again.kept[0].name, "Participant 100000, Estudiante 0");
        EXPECT_EQ(again.kept[0].why, "nota 7 (esta calificación da revisar)");
        EXPECT_EQ(again.kept[1].why, "nota 4 (esta calificación da 10)");
        // The rows the person left alone are the grader's: written again.
        EXPECT_EQ(rows[4], reports::readCsv(first.csv, "x")[4]);
        standing = again.csv;
    }
    reports::Roster earlier = reports::readMoodleWorksheet(standing, "h-notas.csv", 10);
    reports::Gradebook replaced = reports::fillRoster(download, report, {0.0, &earlier, true}, "h.csv");
    EXPECT_EQ(replaced.csv, first.csv);
    EXPECT_TRUE(replaced.kept.empty());
}

TEST(HandGrades, TheGradersOwnRowsChangeWithTheirVerdictAndAnEditedCommentIsAPersons) {
    using verdicts::Verdict;
    reports::GradeReport report = moodleClass();
    reports::Roster download = reports::readMoodleWorksheet(gradebookFile("moodle_hoja.csv"), "hoja.csv", 10);
    std::string before = reports::fillRoster(download, report, {0.0}, "hoja.csv").csv;
    reports::Roster earlier = reports::readMoodleWorksheet(before, "hoja-notas.csv", 10);
    report.submissions[2].verdict = Verdict::kCorrecta;
    report.submissions[2].extraVerdict = Verdict::kCorrecta;
    reports::applyPolicy(reports::defaultPolicy(), report);
    reports::Gradebook after = reports::fillRoster(download, report, {0.0, &earlier}, "hoja.csv");
    EXPECT_TRUE(after.kept.empty());
    EXPECT_EQ(reports::readCsv(after.csv, "x")[2][4], "10");
    std::vector<std::vector<std::string>> rows = reports::readCsv(before, "x");
    rows[1][9].insert(5, "Muy bien. ");
    std::string edited;
    for (const std::vector<std::string> &row : rows) {
        for (size_t i = 0; i < row.size(); ++i) edited += (i > 0 ? "," : "") + reports::csvQuoted(row[i]);
        edited += "\n";
    }
    reports::Roster commented = reports::readMoodleWorksheet(edited, "hoja-notas.csv", 10);
    reports::Gradebook kept = reports::fillRoster(download, report, {0.0, &commented}, "hoja.csv");
    ASSERT_EQ(kept.kept.size(), 1u);
    EXPECT_EQ(kept.kept[0].why, "nota 10 (esta calificación da 10)");
    EXPECT_EQ(reports::readCsv(kept.csv, "x")[1][9], rows[1][9]);
}

TEST(HandGrades, ACanvasGradeAPersonEnteredInTheDownloadStays) {
    using verdicts::Verdict;
    reports::GradeReport report;
    report.submissions = {entry("perezana_12345_502_sol.c", Verdict::kSinVeredicto)};
    reports::applyPolicy(reports::defaultPolicy(), report);
    std::string text = gradebookFile("canvas_libro.csv");
    text.replace(text.find("Grupo 1,5.00,,"), 14, "Grupo 1,5.00,8.5,");
    reports::Roster roster = reports::readCanvasGradebook(text, "libro.csv", "asignarPrev", 10);
    reports::Gradebook book = reports::fillRoster(roster, report, {0.0}, "libro.csv");
    EXPECT_NE(book.csv.find("\"Perez, Ana\",12345,A001,aperez,Grupo 1,5.00,8.5,100.00\r\n"), std::string::npos);
    ASSERT_EQ(book.kept.size(), 1u);
    EXPECT_EQ(book.kept[0].name, "12345, Perez, Ana");
    EXPECT_EQ(book.kept[0].why, "nota 8.5 (esta calificación da revisar)");
}

TEST(MoodleRoster, GivesEachMoodleSubmissionItsTimeFromTheWorksheetInEitherLanguage) {
    reports::GradeReport report = moodleClass();
    std::string english = gradebookFile("moodle_hoja.csv");
    reports::readSubmissionTimes(reports::readMoodleWorksheet(english, "hoja.csv", 10), report);
    EXPECT_EQ(report.submissions[0].submittedAt, "Friday, 18 December 2026, 10:02 AM");
    EXPECT_EQ(report.submissions[1].submittedAt, "");  // luis.c is no one's
    EXPECT_EQ(report.submissions[2].submittedAt, "Saturday, 19 December 2026, 9:15 PM");
    std::string spanish =
        "Identifier,Full name,Grade,\xc3\x9altima modificaci\xc3\xb3n (entrega)\n"
        "Participant 1234567,Ana Perez,,\"viernes, 18 de diciembre de 2026, 10:02\"\n";
    reports::GradeReport again = moodleClass();
    reports::readSubmissionTimes(reports::readMoodleWorksheet(spanish, "hoja.csv", 10), again);
    EXPECT_EQ(again.submissions[0].submittedAt, "viernes, 18 de diciembre de 2026, 10:02");
}

struct UnmatchedCase {
    const char *platform;
    const char *roster;  // Moodle's or Canvas's download, or nullptr for one to write
    std::vector<std::string> names;
    const char *line;
};

class UnmatchedTest : public ::testing::TestWithParam<UnmatchedCase> {};

TEST_P(UnmatchedTest, AGradebookOfNoSubmissionStopsTheGrading) {
    const UnmatchedCase &c = GetParam();
    std::optional<reports::Roster> roster;
    if (c.roster != nullptr) {
        roster = std::string(c.platform) == "moodle"
                     ? reports::readMoodleWorksheet(c.roster, "f.csv", 10)
                     : reports::readCanvasGradebook(c.roster, "f.csv", "asignarPrev", 10);
    }
    EXPECT_EQ(reports::unmatchedLine(c.platform, roster ? &*roster : nullptr, c.names, "f.csv"), c.line);
}

const char kMoodleRoster[] = "Identifier,Full name,Grade\nParticipant 1234567,Ana,\n";
const char kCanvasRoster[] = "Student,ID,asignarPrev (1)\nPoints Possible,,10\nAna,12345,\n";

INSTANTIATE_TEST_SUITE_P(
    Platforms, UnmatchedTest,
    ::testing::Values(
        UnmatchedCase{"moodle", kMoodleRoster, {"Ana_1234567_assignsubmission_file_", "x.c"}, ""},
        UnmatchedCase{"canvas", kCanvasRoster, {"ana_12345_1_sol.c"}, ""},
        UnmatchedCase{"canvas",
                      kCanvasRoster,
                      {"Ana_1234567_assignsubmission_file_", "x.c"},
                      "f.csv: ninguna de sus filas es de una entrega de la carpeta (0 de Canvas, 1 de Moodle, 1 de "
                      "ninguna): ¿es el archivo de otra plataforma o de otro curso?"},
        UnmatchedCase{"moodle",
                      kMoodleRoster,
                      {"Eva_7654321_assignsubmission_file_"},
                      "f.csv: ninguna de sus filas es de una entrega de la carpeta (1 de Moodle, 0 de Canvas, 0 de "
                      "ninguna): ¿es el archivo de otra plataforma o de otro curso?"},
        UnmatchedCase{"moodle", nullptr, {"Eva_7654321_assignsubmission_file_"}, ""},
        UnmatchedCase{"canvas",
                      nullptr,
                      {"Eva_7654321_assignsubmission_file_"},
                      "f.csv: ninguna entrega de la carpeta tiene nombre de una descarga de Canvas (0 de Canvas, 1 "
                      "de Moodle, 0 de ninguna): ¿es la plataforma del curso?"}));

// A text that the reader must reject, and the exact message. Any platform but "moodle" goes to the
// Canvas reader; Moodle cases leave column empty because their reader takes none.
struct RefusalCase {
    const char *platform;
    const char *text;
    const char *column;  // Canvas's assignment
    double maxMark;
    const char *line;
};

class RosterRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RosterRefusalTest, SaysInOneLineWhatIsWrong) {
    const RefusalCase &c = GetParam();
    try {
        if (std::string(c.platform) == "moodle") {
            reports::readMoodleWorksheet(c.text, "f.csv", c.maxMark);
        } else {
            reports::readCanvasGradebook(c.text, "f.csv", c.column, c.maxMark);
        }
        FAIL() << "taken";
    } catch (const reports::GradebookError &e) {
        EXPECT_STREQ(e.what(), c.line);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, RosterRefusalTest,
    ::testing::Values(
        RefusalCase{"moodle", "Identifier,Grade,Maximum Grade\nParticipant 1,,10.00\n", "", 9,
                    "f.csv: Moodle califica sobre 10 y los puntos dan como máximo 9: iguale la nota máxima de la "
                    "tarea y la de --puntos"},
        RefusalCase{"canvas", "Student,ID,t (1)\nPoints Possible,,9\n", "t", 10,
                    "f.csv: Canvas califica sobre 9 y los puntos dan como máximo 10: iguale la nota máxima de la "
                    "tarea y la de --puntos"},
        RefusalCase{"moodle", "Identifier,Full name\n", "", 10,
                    "f.csv: no es una hoja de calificación de Moodle: le falta la columna Grade"},
        RefusalCase{"moodle", "Identificador,Nombre completo\n", "", 10,
                    "f.csv: no es una hoja de calificación de Moodle: le falta la columna Calificación"},
        RefusalCase{"moodle", "Identificador,Calificación,Calificación máxima\nParticipante 1,,\"9,00\"\n", "", 10,
                    "f.csv: Moodle califica sobre 9 y los puntos dan como máximo 10: iguale la nota máxima de la "
                    "tarea y la de --puntos"},
        RefusalCase{"canvas", "Student,ID,otra (2)\n", "t", 10,
                    "f.csv: no tiene columnas de la tarea t: nómbrela como en su encabezado con --canvas-tarea "
                    "\"Nombre (123456)\""},
        RefusalCase{"moodle", "", "", 10, "f.csv: está vacío"},
        RefusalCase{"moodle", "Identifier,Grade\n\"Participant 1,\n", "", 10,
                    "f.csv: no es CSV: una comilla queda abierta"}));

TEST(Csv, ReadsQuotesLineBreaksAndBothLineEnds) {
    EXPECT_EQ(reports::readCsv("a,\"b,\"\"c\"\"\nd\",\r\n,e", "x"),
              (std::vector<std::vector<std::string>>{{"a", "b,\"c\"\nd", ""}, {"", "e"}}));
    EXPECT_EQ(reports::csvQuoted("b,\"c\""), "\"b,\"\"c\"\"\"");
    EXPECT_EQ(reports::csvQuoted("=1"), "=1");
}

TEST(Gradebook, IsWrittenBesideTheDownloadNeverOverIt) {
    EXPECT_EQ(reports::filledPath("hoja.csv"), "hoja-notas.csv");
    EXPECT_EQ(reports::filledPath("mis notas/hoja.v2.csv"), "mis notas/hoja.v2-notas.csv");
    EXPECT_EQ(reports::filledPath("a.b/hoja"), "a.b/hoja-notas");
}

TEST(Gradebook, TheTableNamesWhoHasNoRowAndWhy) {
    reports::Gradebook book;
    book.leftOut = {{"luis.c", "su nombre no es el de una descarga de Moodle"}};
    book.absent = {{"Participant 3, Zoe", "sin entrega: 0"}, {"Participant 4, Eva", "sin entrega: 0"}};
    EXPECT_EQ(reports::gradebookNotes("hoja-notas.csv", book),
              "hoja-notas.csv: 1 entrega sin fila propia:\n"
              "  luis.c: su nombre no es el de una descarga de Moodle\n"
              "hoja-notas.csv: 2 estudiantes sin entrega:\n"
              "  Participant 3, Zoe: sin entrega: 0\n"
              "  Participant 4, Eva: sin entrega: 0\n");
    EXPECT_EQ(reports::gradebookNotes("x", reports::Gradebook{}), "");
}

TEST(Gradescope, AResultForAPersonIsSeenOnlyOnceTheyPublishIt) {
    GradeRecord r = entry("a.c", verdicts::Verdict::kSospechosa);
    reports::GradeReport report;
    report.submissions.push_back(r);
    reports::applyPolicy(reports::defaultPolicy(), report);
    nlohmann::json pending =
        nlohmann::json::parse(reports::toGradescopeResults(report.submissions[0], reports::defaultPolicy(), 1));
    EXPECT_EQ(pending["visibility"], "after_published");
    report.submissions[0].verdict = verdicts::Verdict::kIncorrecta;
    nlohmann::json marked =
        nlohmann::json::parse(reports::toGradescopeResults(report.submissions[0], reports::defaultPolicy(), 1));
    EXPECT_FALSE(marked.contains("visibility"));
}

struct OrderCase {
    const char *before;
    const char *after;
};

class NameOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NameOrderTest, SortsAsPeopleDo) {
    EXPECT_LT(reports::sortingKey(GetParam().before), reports::sortingKey(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Names, NameOrderTest,
                         ::testing::Values(OrderCase{"\xc3\x81lvaro", "Zoe"}, OrderCase{"ana", "Bea"},
                                           OrderCase{"Nunez",
                                                     "N\xc3\xba\xc3\xb1"
                                                     "ez"},
                                           OrderCase{"nz",
                                                     "\xc3\xb1"
                                                     "a"},
                                           OrderCase{"\xc3\xa9lan", "Eva"},
                                           // The names: accented capitals among the others, and
                                           // a space before any letter.
                                           OrderCase{"\xc3\x81ngela", "Tom\xc3\xa1s"},
                                           OrderCase{"\xc3\x8d\xc3\xb1igo", "Tom\xc3\xa1s"},
                                           OrderCase{"\xc3\x93scar", "Tom\xc3\xa1s"},
                                           OrderCase{"Mar\xc3\xad"
                                                     "a Jos\xc3\xa9",
                                                     "Marta"}));

TEST(Table, SortsCutsAndAlignsByCharacters) {
    reports::GradeReport report;
    std::string accented =
        "\xc3\x81lvaro N\xc3\xba\xc3\xb1"
        "ez Garc\xc3\xad"
        "a de la Fuente.c";
    report.submissions = {entry("Zoe.c", verdicts::Verdict::kCorrecta), entry(accented, verdicts::Verdict::kCorrecta)};
    std::istringstream table(reports::toTable(report));
    std::string header, first, second;
    std::getline(table, header);
    std::getline(table, first);
    std::getline(table, second);
    EXPECT_EQ(first.substr(0, first.find(" correcta")), reports::clipCharacters(accented, 28));
    EXPECT_EQ(reports::characterCount(first.substr(0, first.find("correcta"))),
              reports::characterCount(second.substr(0, second.find("correcta"))));
    EXPECT_EQ(second.rfind("Zoe.c", 0), 0u);
    EXPECT_EQ(reports::clipCharacters("\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1", 4), "\xc3\xb1...");
    EXPECT_EQ(reports::padCharacters("\xc3\xb1", 3), "\xc3\xb1  ");
}

TEST(Texts, TabsAndBackslashesShowAsThemselvesOnThePageAndInTheFeedback) {
    EXPECT_EQ(reports::htmlText("a\\b\tc<\n"), "a\\b\tc&lt;\n");
    EXPECT_EQ(reports::htmlEscape("a\\b\tc"), "a\\\\b\\tc");
    GradeRecord r = entry("a.c", verdicts::Verdict::kCorrecta);
    r.ownLines = 1;
    r.ownOutput = {"ruta C:\\tmp\tfin"};
    EXPECT_NE(reports::feedbackText(r).find("  ruta C:\\tmp\tfin\n"), std::string::npos);
}

TEST(Feedback, FileNamesKeepTheLettersOfTheName) {
    reports::GradeReport report;
    for (const char *name : {"\xc3\x81lvaro N\xc3\xba\xc3\xb1"
                             "ez_2_assignsubmission_file_",
                             "mal\xff"
                             "byte\x01.c"}) {
        report.submissions.push_back(entry(name, verdicts::Verdict::kCorrecta));
    }
    std::vector<std::string> names;
    for (const auto &file : reports::feedbackFiles(report)) names.push_back(file.first);
    EXPECT_EQ(names, (std::vector<std::string>{"\xc3\x81lvaro_N\xc3\xba\xc3\xb1"
                                               "ez_2_assignsubmission_file_.txt",
                                               "mal_byte_.c.txt"}));
}

struct ReferenceCase {
    int referenceRuns;
    std::vector<const char *> judgedAt;  // each record's, "" for never judged
    const char *line;
};

class ReferenceSourceTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceSourceTest, TheSummarySaysWhereTheReferenceCameFrom) {
    const ReferenceCase &c = GetParam();
    reports::GradeReport report;
    report.referenceMs = 4394;
    report.referenceRuns = c.referenceRuns;
    report.gradedAt = "2026-12-24T10:00:00Z";
    for (const char *when : c.judgedAt) {
        report.submissions.push_back(entry("a.c", verdicts::Verdict::kCorrecta));
        report.submissions.back().judgedAt = when;
    }
    std::string table = reports::toTable(report);
    EXPECT_NE(table.find(std::string("\nReferencia: 4394 ms, ") + c.line + "\n"), std::string::npos) << table;
}

// With no reference runs, the reference is the stored one if every dated record is older than the
// grading, and otherwise the one given with --ref. The empty date in the first case is left out of
// the range. The last two cases check one kept result against two.
INSTANTIATE_TEST_SUITE_P(
    Gradings, ReferenceSourceTest,
    ::testing::Values(
        ReferenceCase{0,
                      {"2026-12-20T09:00:00Z", "2026-12-21T09:00:00Z", ""},
                      "la de los resultados guardados, juzgados del 2026-12-20T09:00:00Z al 2026-12-21T09:00:00Z "
                      "(esta calificación no juzgó ninguna entrega)"},
        ReferenceCase{0, {"2026-12-24T10:00:05Z"}, "dada con --ref"},
        ReferenceCase{0,
                      {"2026-12-24T10:00:05Z", "2026-12-20T09:00:00Z"},
                      "dada con --ref; 1 resultado guardado se juzgó contra ella"},
        ReferenceCase{3,
                      {"2026-12-24T10:00:05Z", "2026-12-20T09:00:00Z", "2026-12-20T09:00:00Z"},
                      "mediana de 3 ejecuciones de la solución del proyecto a la par de la calificación; las "
                      "entregas con rondas se comparan con la suya propia; 2 resultados guardados se juzgaron "
                      "contra ella"}));

TEST(Table, AKeptResultNamesOnlyAReferenceItWasJudgedAgainst) {
    GradeRecord r = entry("a.c", verdicts::Verdict::kNoCompila);
    r.judgedAt = "2026-12-20T09:00:00Z";
    EXPECT_EQ(reports::keptNote(r), ": juzgada el 2026-12-20T09:00:00Z");
    r.referenceMs = 20000;
    EXPECT_EQ(reports::keptNote(r), ": juzgada el 2026-12-20T09:00:00Z contra una referencia de 20000 ms");
    r.judgedAt.clear();
    EXPECT_EQ(reports::keptNote(r), "");
}

}  // namespace
