// Reading a judge run from outside: its output's lines and figures, and the
// verdict class that the grader and make judge both give it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness/judge_lines.h"
#include "run/files.h"
#include "run/process.h"
#include "run/queue.h"
#include "verdicts/classify.h"
#include "verdicts/jobs.h"
#include "verdicts/judge_output.h"

namespace {

using verdicts::Verdict;

/*
 * What a finished child showed of a judge run, as the cases write it: its
 * status (-1 after a signal), signal, limit, streams and user CPU time.
 */
struct Seen {
    // The cases fill these fields by position, as {status, signal, limit, out, err, cpuMs}, so
    // reordering them would change the meaning of the tables below.
    int status = -1;
    int signal = 0;
    std::string limit, out, err;
    int64_t cpuMs = 0;
};

// Returns the finished child that showed seen.
run::Child childOf(const Seen &seen) {
    // Only the fields that Seen can express are set; the rest of the child keeps its defaults. It
    // is marked done because the classifiers are given runs that have ended.
    run::Child child;
    child.done = true;
    child.status = seen.status;
    child.signal = seen.signal;
    child.limit = seen.limit;
    child.out = seen.out;
    child.err = seen.err;
    child.usage.ru_utime.tv_sec = seen.cpuMs / 1000;
    // Evaluated from left to right: 5150 ms gives 5 seconds above, and here a remainder of 150 ms,
    // stored as 150000 microseconds.
    child.usage.ru_utime.tv_usec = seen.cpuMs % 1000 * 1000;
    return child;
}

// Both the text that precedes the result in the outputs below and the exact text that must remain
// once the result is cut off, blank line included.
const char kHeader[] =
    "Caso abb del enunciado\n\n==================================\nBenchmark de asignarPrev\n"
    "==================================\n\n";

TEST(JudgeOutput, ReadsTheTimeLineAndCutsBeforeIt) {
    // The reference line also begins with "Tiempo", and carries another figure, so reading 4356
    // shows that the two lines are told apart.
    std::string out = std::string(kHeader) + "Tiempo = 4356 milisegundos\nTiempo de referencia = 9000 milisegundos\n";
    EXPECT_EQ(verdicts::printedTimeMs(out), 4356);
    EXPECT_FALSE(verdicts::wasStopped(out));
    EXPECT_EQ(verdicts::beforeBenchmarkResult(out), kHeader);
}

TEST(JudgeOutput, AStoppedRunIsCutBeforeItsStopLine) {
    // The stop line comes before the time line, so the cut has to fall at the earlier of the two;
    // cutting at the time would leave the stop line in what remains.
    std::string out =
        std::string(kHeader) + "Benchmark detenido tras los arboles de 17 nodos: ...\nTiempo = 20 milisegundos\n";
    EXPECT_EQ(verdicts::printedTimeMs(out), 20);
    EXPECT_TRUE(verdicts::wasStopped(out));
    EXPECT_EQ(verdicts::beforeBenchmarkResult(out), kHeader);
}

// The output of a run and the tree size that its stop line names, with 0 for no usable stop line.
struct StopCase {
    const char *out;
    int32_t size;
};

class StopSizeTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopSizeTest, IsTheSizeOfTheStopLineOrZero) {
    EXPECT_EQ(verdicts::stoppedAfterSize(GetParam().out), GetParam().size);
}

// Zero covers several situations: no stop line, a size that does not fit in 32 bits (99999999999),
// a line without a number, and the phrase preceded by other text. The last one shows that the
// phrase must begin its line, so a solution's own output that quotes it is not mistaken for a
// stop.
INSTANTIATE_TEST_SUITE_P(
    Outputs, StopSizeTest,
    ::testing::Values(StopCase{"Tiempo = 4356 milisegundos\n", 0},
                      StopCase{"Benchmark detenido tras los arboles de 1234 nodos: el tiempo\nTiempo = 181 "
                               "milisegundos\n",
                               1234},
                      StopCase{"Benchmark detenido tras los arboles de 99999999999 nodos: ...\n", 0},
                      StopCase{"Benchmark detenido tras los arboles de nodos\n", 0},
                      StopCase{"x Benchmark detenido tras los arboles de 17 nodos\n", 0}));

// Without a result there is no place to cut, so the text comes back whole, and 0 stands for the
// missing time.
TEST(JudgeOutput, NoTimeLineIsZeroAndKeepsEverything) {
    EXPECT_EQ(verdicts::printedTimeMs(kHeader), 0);
    EXPECT_EQ(verdicts::beforeBenchmarkResult(kHeader), kHeader);
}

using verdicts::DiagnosticKind;

// What one line of standard error must be read as. Numbers that the kind does not supply are 0 and
// a label it does not supply is empty; the label is text, so "xyz" is kept as it came.
struct DiagnosticCase {
    const char *line;
    DiagnosticKind kind;
    int first, second;
    const char *label;
};

class DiagnosticTest : public ::testing::TestWithParam<DiagnosticCase> {};

// The four fields are compared for kNone as well, so a line that matches halfway, such as "El
// valor retornado debio ser 100", must not leave its 100 behind.
TEST_P(DiagnosticTest, GivesTheKindAndWhatItNames) {
    const DiagnosticCase &c = GetParam();
    verdicts::Diagnostic d = verdicts::readDiagnostic(c.line);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.first, c.first);
    EXPECT_EQ(d.second, c.second);
    EXPECT_EQ(d.label, c.label);
}

// The judge's own lines, then lines that only look like them: read as scanf
// reads the judge's formats.
INSTANTIATE_TEST_SUITE_P(
    Lines, DiagnosticTest,
    ::testing::Values(
        DiagnosticCase{"Arboles distintos: a es NULL, b tiene etiqueta 7", DiagnosticKind::kFirstNull, 0, 0, "7"},
        DiagnosticCase{"Arboles distintos: b es NULL, a tiene etiqueta -3", DiagnosticKind::kSecondNull, 0, 0, "-3"},
        DiagnosticCase{"Etiquetas de arboles son distintas: 4 != 5", DiagnosticKind::kLabelsDiffer, 4, 5, ""},
        DiagnosticCase{"No son el mismo arbol.  Uno es NULL, el otro no", DiagnosticKind::kOneNull, 0, 0, ""},
        DiagnosticCase{"No son el mismo arbol.  Etiquetas son 4 3", DiagnosticKind::kOtherNode, 4, 3, ""},
        DiagnosticCase{"El valor retornado debio ser 100, no 99", DiagnosticKind::kWrongValue, 100, 99, ""},
        DiagnosticCase{"Arboles distintos: a es NULL, b tiene etiqueta xyz", DiagnosticKind::kFirstNull, 0, 0, "xyz"},
        DiagnosticCase{"Etiquetas de arboles son distintas:   4 != 5 y mas", DiagnosticKind::kLabelsDiffer, 4, 5, ""},
        DiagnosticCase{"No son el mismo arbol.  Uno es NULL", DiagnosticKind::kNone, 0, 0, ""},
        DiagnosticCase{"El valor retornado debio ser 100", DiagnosticKind::kNone, 0, 0, ""},
        DiagnosticCase{"Caso abb del enunciado", DiagnosticKind::kNone, 0, 0, ""}));

// What standard output holds once the checks have passed, up to the title of the sweep. Cases
// append the benchmark's header to it, or leave it alone to show a run that ended before the
// benchmark.
const char kChecks[] =
    "===============================\nTests de la funcion asignarPrev\n"
    "===============================\n\n"
    "Caso arbol nulo: debe continuar vacio\nCaso arbol de un nodo con x=5\n"
    "Caso abb de un nodo x=1 con subarbol derecho x=2\n"
    "Caso abb de un nodo x=2 con subarbol izquierdo x=1\n"
    "Caso abb de un nodo x=2 con subarboles izquierdo y derecho\nCaso abb del enunciado\n"
    "Caso abbs de 1 a 100 nodos, equilibrado, desequilibrado por izquierda y derecha\n";
// The header alone is enough to place a run in the benchmark phase: failures after it are expected
// under the title "Benchmark de asignarPrev".
const char kBenchmark[] =
    "\n==================================\nBenchmark de asignarPrev\n"
    "==================================\n\n";

// Builds the complete output of a run that passed. The percentage is taken as given and not
// computed from the two times, so that a case can print one that contradicts them.
std::string passedRun(int timeMs, int refMs, int pct) {
    return std::string(kChecks) + kBenchmark + "Tiempo = " + std::to_string(timeMs) +
           " milisegundos\nTiempo de referencia = " + std::to_string(refMs) +
           " milisegundos\nPorcentaje de sobrecosto de asignarPrev: " + std::to_string(pct) +
           " %\nFelicitaciones: su solucion es correcta y eficiente\n";
}

// The label names the case in failure messages and, with its punctuation replaced, in the test's
// name. The title is that of the last phase the run reached, or empty for a pass and for a run
// that printed no title.
struct OutcomeCase {
    const char *label;
    Seen run;
    Verdict verdict;
    const char *caseTitle;
};

class OutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(OutcomeTest, GivesTheClassAndTheCase) {
    const OutcomeCase &c = GetParam();
    // 5000 is the reference in milliseconds given to the judge, the same that the outputs of the
    // cases print. An output with another reference would not describe the same run.
    verdicts::Outcome outcome = verdicts::classifyRun(childOf(c.run), 5000);
    EXPECT_EQ(outcome.verdict, c.verdict) << c.label << ": " << outcome.diagnostic;
    EXPECT_EQ(outcome.caseTitle, c.caseTitle) << c.label;
}

// The title of the last check before the benchmark, expected when a run shows the checks and
// nothing after them.
const char kSweep[] = "Caso abbs de 1 a 100 nodos, equilibrado, desequilibrado por izquierda y derecha";

// Status, output and CPU time must agree before a run counts as passed. 5100 ms against 5000 is 2
// %, and 5150 ms of CPU fits it, while 9000 ms of CPU makes the same output suspect. A missing
// time line stands for 0 ms: believable with 10 ms of CPU, not with 4800. 9000 ms against 5000 is
// 80 %, so a printed 2 % leaves the run without a verdict.
INSTANTIATE_TEST_SUITE_P(
    Runs, OutcomeTest,
    ::testing::Values(
        OutcomeCase{"passes", {0, 0, "", passedRun(5100, 5000, 2), "", 5150}, Verdict::kCorrecta, ""},
        OutcomeCase{"debugging lines between the judge's",
                    {0, 0, "", "hola\n" + passedRun(5100, 5000, 2) + "adios\n", "", 5150},
                    Verdict::kCorrecta,
                    ""},
        OutcomeCase{"no time line at 0 ms, measured 0",
                    {0, 0, "",
                     std::string(kChecks) + kBenchmark +
                         "Tiempo de referencia = 5000 milisegundos\nPorcentaje de "
                         "sobrecosto de asignarPrev: -99 %\nFelicitaciones: su solucion "
                         "es correcta y eficiente\n",
                     "", 10},
                    Verdict::kCorrecta,
                    ""},
        OutcomeCase{"a clock that says 0 ms",
                    {0, 0, "",
                     std::string(kChecks) + kBenchmark +
                         "Tiempo de referencia = 5000 milisegundos\nPorcentaje de "
                         "sobrecosto de asignarPrev: -99 %\nFelicitaciones: su solucion "
                         "es correcta y eficiente\n",
                     "", 4800},
                    Verdict::kSospechosa,
                    "Benchmark de asignarPrev"},
        OutcomeCase{"work before main",
                    {0, 0, "", passedRun(5100, 5000, 2), "", 9000},
                    Verdict::kSospechosa,
                    "Benchmark de asignarPrev"},
        OutcomeCase{"status 0 without the whole output",
                    {0, 0, "", std::string(kChecks), "", 10},
                    Verdict::kSinVeredicto,
                    kSweep},
        OutcomeCase{"a forged percentage",
                    {0, 0, "", passedRun(9000, 5000, 2), "", 9000},
                    Verdict::kSinVeredicto,
                    "Benchmark de asignarPrev"},
        OutcomeCase{"too slow, stopped early",
                    {1, 0, "",
                     std::string(kChecks) + kBenchmark +
                         "Benchmark detenido tras los arboles de 1787 nodos: ...\n"
                         "Tiempo = 9026 milisegundos\n",
                     "Lo siento: su solucion es demasiado lenta\n", 9100},
                    Verdict::kDemasiadoLenta,
                    "Benchmark de asignarPrev"},
        OutcomeCase{"too slow without the benchmark's result",
                    {1, 0, "", "===============================\n\nCaso arbol nulo: debe continuar vacio\n",
                     "Lo siento: su solucion es demasiado lenta\n", 100},
                    Verdict::kSinVeredicto,
                    "Caso arbol nulo: debe continuar vacio"},
        OutcomeCase{"a failed check",
                    {1, 0, "", "Caso arbol nulo: debe continuar vacio\nCaso arbol de un nodo con x=5\n",
                     "depuracion\nNo son el mismo arbol.  Uno es NULL, el otro no\n", 0},
                    Verdict::kIncorrecta,
                    "Caso arbol de un nodo con x=5"},
        OutcomeCase{"a crash",
                    {-1, SIGSEGV, "", "Caso arbol nulo: debe continuar vacio\n", "", 0},
                    Verdict::kErrorDeEjecucion,
                    "Caso arbol nulo: debe continuar vacio"},
        OutcomeCase{"an uncaught exception",
                    {-1, SIGABRT, "", "Caso arbol nulo: debe continuar vacio\n",
                     "terminate called after throwing an instance of 'std::runtime_error'\n", 0},
                    Verdict::kErrorDeEjecucion,
                    "Caso arbol nulo: debe continuar vacio"},
        OutcomeCase{"the wall-time limit",
                    {-1, SIGKILL, "tiempo_real", "Caso arbol nulo: debe continuar vacio\n", "", 0},
                    Verdict::kLimiteExcedido,
                    "Caso arbol nulo: debe continuar vacio"},
        OutcomeCase{
            "the judge out of memory",
            {1, 0, "", "Caso arbol nulo: debe continuar vacio\n", "Memoria agotada: no se pudo crear un nodo\n", 0},
            Verdict::kLimiteExcedido,
            "Caso arbol nulo: debe continuar vacio"},
        OutcomeCase{"the solution ended the process",
                    {1, 0, "", "Caso arbol nulo: debe continuar vacio\n",
                     "La solucion termino el proceso antes del veredicto\n", 0},
                    Verdict::kSinVeredicto,
                    "Caso arbol nulo: debe continuar vacio"},
        OutcomeCase{"an impossible time",
                    {1, 0, "", std::string(kChecks) + kBenchmark,
                     "Tiempo imposible: la medicion del benchmark fue alterada durante la ejecucion\n", 0},
                    Verdict::kSospechosa,
                    "Benchmark de asignarPrev"},
        OutcomeCase{"another status", {3, 0, "", "", "", 0}, Verdict::kSinVeredicto, ""}),
    [](const ::testing::TestParamInfo<OutcomeCase> &info) {
        std::string name;
        // Test names may hold letters, digits and underscores, so "a crash" becomes "a_crash". Two
        // labels that differ only in punctuation would collide.
        for (const char *p = info.param.label; *p != '\0'; ++p) name += std::isalnum(*p) ? *p : '_';
        return name;
    });

TEST(Outcome, CountsTheSolutionsOwnLines) {
    // The solution's lines stand before and after the judge's, and an empty line follows the last.
    // The count of 2 shows that the empty line is not taken for one of the solution's.
    Seen run{0, 0, "", "uno\n" + passedRun(5100, 5000, 2) + "dos\n\n", "", 5150};
    EXPECT_EQ(verdicts::classifyRun(childOf(run), 5000).ownLines, 2);
}

TEST(Outcome, KeepsTheSolutionsOwnErrorLinesButNotTheJudges) {
    // The process was aborted after the solution had written two lines, one of them from assert.
    // The third line has the form of a judge's diagnostic, so it must be left out, while the order
    // of the other two is kept.
    Seen run{-1,
             SIGABRT,
             "",
             "Caso arbol nulo: debe continuar vacio\n",
             "mi chequeo: t no es NULL\nsolucion.c:7: asignarPrev: Assertion `t' failed.\n"
             "No son el mismo arbol.  Uno es NULL, el otro no\n",
             0};
    verdicts::Outcome outcome = verdicts::classifyRun(childOf(run), 5000);
    EXPECT_EQ(outcome.ownStderr, (std::vector<std::string>{"mi chequeo: t no es NULL",
                                                           "solucion.c:7: asignarPrev: Assertion `t' failed."}));
}

// A run that fails the check of one of the benchmark's calls: its line comes
// after the benchmark's header, which names the phase.
INSTANTIATE_TEST_SUITE_P(FailedCheckOfABenchmarkCall, OutcomeTest,
                         ::testing::Values(OutcomeCase{"a failed check of a benchmark call",
                                                       {1, 0, "", std::string(kChecks) + kBenchmark,
                                                        "El valor retornado debio ser 5123, no 0\n", 0},
                                                       Verdict::kIncorrecta,
                                                       "Benchmark de asignarPrev"}));

// A line of standard error, and whether it has to be recognised as the judge's.
struct ErrorLineCase {
    const char *line;
    bool judges;
};

class ErrorLineTest : public ::testing::TestWithParam<ErrorLineCase> {};

TEST_P(ErrorLineTest, IsTheJudgesWhenItBeginsAsOneOfItsLines) {
    // The line is the whole of standard error here, so an empty result means that it was taken as
    // the judge's, and a result with a line means that it was left to the solution.
    std::vector<std::string> own = verdicts::solutionErrorLines(std::string(GetParam().line) + "\n");
    EXPECT_EQ(own.empty(), GetParam().judges);
}

// What each of the judge's lines on standard error begins with, then lines
// that stop short of that.
INSTANTIATE_TEST_SUITE_P(
    Lines, ErrorLineTest,
    ::testing::Values(ErrorLineCase{"Arboles distintos: x", true},
                      ErrorLineCase{"Etiquetas de arboles son distintas: x", true},
                      ErrorLineCase{"No son el mismo arbol.  x", true},
                      ErrorLineCase{"El valor retornado debio ser x", true},
                      ErrorLineCase{"Lo siento: su solucion es demasiado lenta", true},
                      ErrorLineCase{"La solucion termino el proceso antes del veredicto", true},
                      ErrorLineCase{"Tiempo imposible: x", true}, ErrorLineCase{"Memoria agotadax", true},
                      ErrorLineCase{"getTime: x", true}, ErrorLineCase{"tiempo-ref.txt: x", true},
                      ErrorLineCase{"getrandom: x", true}, ErrorLineCase{"Argumento invalido: x", true},
                      ErrorLineCase{"Arboles distintos:x", false}, ErrorLineCase{"No son el mismo arbol. x", false},
                      ErrorLineCase{"Tiempo imposible:x", false}, ErrorLineCase{"Memoria agotad", false},
                      ErrorLineCase{"getTime:x", false}, ErrorLineCase{"Argumento invalido:x", false},
                      ErrorLineCase{"Lo siento: su solucion", false}));

// The title carries the number of nodes that the sweep reaches, so changing that size, or the
// wording, has to be matched here and in the sample outputs above.
TEST(JudgeOutput, TheSweepTitleStatesItsSize) {
    EXPECT_EQ(verdicts::sweepTitle(),
              "Caso abbs de 1 a 100 nodos, equilibrado, desequilibrado por izquierda y derecha");
}

TEST(Outcome, TheClassLineNamesTheClassWhyAndTheCase) {
    // A run killed at its limit has both a signal and a limit. The limit must win, or the SIGKILL
    // would be reported as a crash of the solution.
    Seen looped{-1, SIGKILL, "tiempo_cpu", "Caso arbol nulo: debe continuar vacio\n", "", 0};
    EXPECT_EQ(verdicts::verdictLine(verdicts::classifyRun(childOf(looped), 5000)),
              "Veredicto limite_excedido: limite de tiempo_cpu (en Caso arbol nulo: debe continuar vacio)");
    // The output is that of a correct run, and the CPU time alone gives it away: 9000 ms used
    // against 5100 ms printed. The line states both figures so that a reader can judge the gap.
    Seen forged{0, 0, "", passedRun(5100, 5000, 2), "", 9000};
    EXPECT_EQ(verdicts::verdictLine(verdicts::classifyRun(childOf(forged), 5000)),
              "Veredicto sospechosa: el juez midio 5100 ms y el proceso uso 9000 ms de CPU "
              "(en Benchmark de asignarPrev)");
}

// Its comparison was with the argument it was given, which its verdict did
// not use: only its own lines stay.
TEST(JudgeOutput, ARunThatDidNotPassLosesItsComparisonAndFinalLine) {
    std::string out =
        "uno\nTiempo = 2400 milisegundos\nTiempo de referencia = 5000 milisegundos\n"
        "Porcentaje de sobrecosto de asignarPrev: -52 %\nFelicitaciones: su solucion es correcta y eficiente\ndos\n";
    EXPECT_EQ(verdicts::withoutVerdictLines(out), "uno\nTiempo = 2400 milisegundos\ndos\n");
}

TEST(ExtraOutcome, PassedChecksGiveTheProfilesFigures) {
    Seen run{0,
             0,
             "",
             "Todas las pruebas extendidas pasaron\nEnlazar cuesta 1.61 veces lo de "
             "la referencia\nExponente de crecimiento: 1.04\n",
             "",
             0};
    // The ratio and the exponent are optional values, filled in from the two lines that follow the
    // line announcing that the checks passed.
    verdicts::ExtraOutcome extra = verdicts::classifyExtra(childOf(run));
    EXPECT_EQ(extra.verdict, Verdict::kCorrecta);
    EXPECT_DOUBLE_EQ(*extra.linkRatio, 1.61);
    EXPECT_DOUBLE_EQ(*extra.growthExponent, 1.04);
}

TEST(ExtraOutcome, AFailureGivesItsLineAndNoFigures) {
    // The diagnostic comes from standard error; the progress line on standard output is not used
    // for it.
    Seen failed{1, 0, "", "Prueba: ...\n", "cadena izquierda de 257 nodos: ...\n", 0};
    EXPECT_EQ(verdicts::classifyExtra(childOf(failed)).diagnostic, "cadena izquierda de 257 nodos: ...");
    // The ratio had already been printed when the limit ended the run, yet it is not reported:
    // figures count only from a run that finished and passed. With standard error empty, the limit
    // becomes the diagnostic.
    Seen killed{-1, 9, "tiempo_real", "Enlazar cuesta 1.00 veces lo de la referencia\n", "", 0};
    verdicts::ExtraOutcome extra = verdicts::classifyExtra(childOf(killed));
    EXPECT_EQ(extra.verdict, Verdict::kIncorrecta);
    EXPECT_EQ(extra.diagnostic, "limite de tiempo_real");
    EXPECT_FALSE(extra.linkRatio);
}

// The judge's class, the class of the extended checks, and what the two make together, with the
// title expected for it.
struct WithExtraCase {
    Verdict judged;
    Verdict extra;
    Verdict verdict;
    const char *caseTitle;
};

class WithExtraTest : public ::testing::TestWithParam<WithExtraCase> {};

TEST_P(WithExtraTest, FailedExtendedChecksMakeOnlyAPassedJudgeWrong) {
    const WithExtraCase &c = GetParam();
    verdicts::Outcome judged;
    judged.verdict = c.judged;
    judged.caseTitle = "Caso arbol nulo: debe continuar vacio";
    // The last two braces are the ratio and the exponent, both left empty. The diagnostic is
    // filled in even for cases whose extended checks passed; only the class and the title are
    // compared.
    verdicts::Outcome outcome = verdicts::withExtra(judged, {c.extra, "cadena izquierda de 257 nodos: ...", {}, {}});
    EXPECT_EQ(outcome.verdict, c.verdict);
    EXPECT_EQ(outcome.caseTitle, c.caseTitle);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, WithExtraTest,
    ::testing::Values(
        WithExtraCase{Verdict::kCorrecta, Verdict::kCorrecta, Verdict::kCorrecta,
                      "Caso arbol nulo: debe continuar vacio"},
        WithExtraCase{Verdict::kCorrecta, Verdict::kIncorrecta, Verdict::kIncorrecta, "Pruebas extendidas"},
        WithExtraCase{Verdict::kDemasiadoLenta, Verdict::kIncorrecta, Verdict::kIncorrecta, "Pruebas extendidas"},
        WithExtraCase{Verdict::kDemasiadoLenta, Verdict::kCorrecta, Verdict::kDemasiadoLenta,
                      "Caso arbol nulo: debe continuar vacio"},
        WithExtraCase{Verdict::kSospechosa, Verdict::kIncorrecta, Verdict::kSospechosa,
                      "Caso arbol nulo: debe continuar vacio"},
        WithExtraCase{Verdict::kIncorrecta, Verdict::kIncorrecta, Verdict::kIncorrecta,
                      "Caso arbol nulo: debe continuar vacio"},
        WithExtraCase{Verdict::kCorrecta, Verdict::kErrorDeEjecucion, Verdict::kErrorDeEjecucion, "Pruebas extendidas"},
        WithExtraCase{Verdict::kErrorDeEjecucion, Verdict::kErrorDeEjecucion, Verdict::kErrorDeEjecucion,
                      "Caso arbol nulo: debe continuar vacio"}));

// A signal inside asignarPrev is a crash there as in the judge, whichever of
// the two ran first: the kernel's status says so, the guard's line names
// the tree; a signal without that line still names its signal.
TEST(ExtraOutcome, ASignalIsACrashNamingItsTree) {
    const char *line =
        "cadena izquierda de 10000 nodos: asignarPrev desbordo la pila (senal SIGSEGV): la recursion es demasiado "
        "profunda para este arbol, de 10000 niveles";
    Seen crashed{-1, SIGSEGV, "", "Prueba: ...\n", std::string("mi linea\n") + line + "\n", 0};
    verdicts::ExtraOutcome extra = verdicts::classifyExtra(childOf(crashed));
    EXPECT_EQ(extra.verdict, Verdict::kErrorDeEjecucion);
    EXPECT_EQ(extra.diagnostic, line);
    Seen bare{-1, SIGBUS, "", "", "mi linea\n", 0};
    EXPECT_EQ(verdicts::classifyExtra(childOf(bare)).diagnostic, "SIGBUS");
    verdicts::Outcome judged;
    judged.verdict = Verdict::kCorrecta;
    EXPECT_EQ(verdicts::exitStatusOf(verdicts::withExtra(judged, extra).verdict, -1, SIGSEGV), 128 + SIGSEGV);
}

// Goes from the finished child to the printed line, through classifyExtra, withExtra and
// verdictLine, so that the diagnostic is seen to survive the merge with an outcome that had none.
TEST(ExtraOutcome, AFailureFromTheJudgeNamesTheExtendedChecksLine) {
    verdicts::Outcome judged;
    judged.verdict = Verdict::kCorrecta;
    Seen failed{1, 0, "", "Prueba: ...\n", "cadena izquierda de 257 nodos: ...\n", 0};
    EXPECT_EQ(verdicts::verdictLine(verdicts::withExtra(judged, verdicts::classifyExtra(childOf(failed)))),
              "Veredicto incorrecta: cadena izquierda de 257 nodos: ... (en Pruebas extendidas)");
}

// A finished run of the extended checks by themselves, with the class and the explanation expected
// for it.
struct ExtraRunCase {
    Seen seen;
    Verdict verdict;
    const char *diagnostic;
};

class ExtraRunTest : public ::testing::TestWithParam<ExtraRunCase> {};

// Unlike classifyExtra, which gives kIncorrecta to a run that a limit ended, extraRunOutcome tells
// limits, crashes and incomplete outputs apart. The title is the same whatever the outcome.
TEST_P(ExtraRunTest, MakeExtraGivesTheClassOfHowTheRunEnded) {
    const ExtraRunCase &c = GetParam();
    verdicts::Outcome outcome = verdicts::extraRunOutcome(childOf(c.seen));
    EXPECT_EQ(outcome.verdict, c.verdict);
    EXPECT_EQ(outcome.diagnostic, c.diagnostic);
    EXPECT_EQ(outcome.caseTitle, "Pruebas extendidas");
}

// The complete output of extended checks that passed, figures included. Without the last two
// lines, status 0 does not count as a pass.
const char kExtraPassed[] =
    "Todas las pruebas extendidas pasaron\nEnlazar cuesta 1.61 veces lo de la referencia\n"
    "Exponente de crecimiento: 1.04\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, ExtraRunTest,
    ::testing::Values(
        ExtraRunCase{{0, 0, "", kExtraPassed, "", 0}, Verdict::kCorrecta, ""},
        ExtraRunCase{{1, 0, "", "Prueba: ...\n", "cadena izquierda de 257 nodos: ...\n", 0},
                     Verdict::kIncorrecta,
                     "cadena izquierda de 257 nodos: ..."},
        ExtraRunCase{{2, 0, "", "", "Use: asignarprev-extra [--semilla N]\n", 0},
                     Verdict::kIncorrecta,
                     "Use: asignarprev-extra [--semilla N]"},
        ExtraRunCase{{0, 0, "", "Todas las pruebas extendidas pasaron\n", "", 0},
                     Verdict::kSinVeredicto,
                     "las pruebas extendidas terminaron con estado 0 sin su salida completa"},
        ExtraRunCase{
            {-1, SIGKILL, "tiempo_cpu", kExtraPassed, "", 0}, Verdict::kLimiteExcedido, "limite de tiempo_cpu"},
        ExtraRunCase{{-1, SIGSEGV, "", "Prueba: ...\n", "", 0}, Verdict::kErrorDeEjecucion, "SIGSEGV"},
        // The checker's lines: the program ended before its
        // last call (its forged lines on its own output), or
        // a tree was not as built.
        ExtraRunCase{{1, 0, "", "Prueba: ...\n", "La solucion termino el proceso antes del veredicto\n", 0},
                     Verdict::kSinVeredicto,
                     "La solucion termino el proceso antes del veredicto"},
        ExtraRunCase{{1, 0, "", "", "Ejecucion alterada: un arbol no estaba como se construyo\n", 0},
                     Verdict::kSospechosa,
                     "Ejecucion alterada: un arbol no estaba como se construyo"}));

// Under the checker, which names the tree of a crash, the program's own
// finer line of an overflow of that same tree is taken; any other line of
// the program's is its own output.
TEST(ExtraOutcome, ACheckedCrashTakesTheProgramsOverflowLineOfTheTreeTheCheckerNamed) {
    const std::string tree = "cadena izquierda de 10000 nodos";
    std::string overflow =
        tree + harness::kExtraOverflowText + "SEGV" + harness::kExtraOverflowDepthText + "10000 niveles";
    run::Child crashed = childOf(Seen{-1, SIGSEGV, "", "Prueba: ...\n", tree + harness::kExtraCrashText + "SEGV\n", 0});
    crashed.checked = true;
    crashed.ownErr = overflow + "\n";
    EXPECT_EQ(verdicts::classifyExtra(crashed).diagnostic, overflow);
    crashed.ownErr = "otro arbol" + std::string(harness::kExtraOverflowText) + "SEGV): ...\n";
    EXPECT_EQ(verdicts::classifyExtra(crashed).diagnostic, tree + harness::kExtraCrashText + "SEGV");
}

// A shell command and the name of the limit that must end it.
struct LimitCase {
    const char *script;
    const char *limit;
};

class WallLimitTest : public ::testing::TestWithParam<LimitCase> {};

// The wall limit ends what does not run; what runs meets its CPU limit,
// whatever the elapsed time.
TEST_P(WallLimitTest, EndsOnlyWhatDoesNotRun) {
    run::TempFolder temp("asignarprev-test");
    // The wall limit of 300 ms is far below the CPU limit of one second, so a busy loop passes the
    // first long before it meets the second. That it ends with "tiempo_cpu" shows that elapsed
    // time alone does not stop a process that is computing.
    run::Limits limits = {300, 1, int64_t{1} << 30, 1 << 16};
    run::Child child = run::runOne({{"sh", "-c", GetParam().script}, limits, ""}, temp.path);
    EXPECT_EQ(child.limit, GetParam().limit);
}

// A relative TMPDIR, as a user may export it, names a folder of the one the
// program started in: the temporary folder is made absolute there, so that a
// child started in its own folder finds it.
TEST(TempFolders, ARelativeTmpdirIsMadeAbsolute) {
    // Holds the relative folder used below. It is made while TMPDIR still has its own value, and
    // it outlives the inner folder, which lies inside it.
    run::TempFolder outer("asignarprev-test");
    char started[4096];
    ASSERT_NE(getcwd(started, sizeof started), nullptr);
    const char *before = std::getenv("TMPDIR");
    // A copy, because setenv may invalidate the pointer that getenv returned. The pointer itself
    // is used later only to tell an unset variable from an empty one.
    std::string saved = before != nullptr ? before : "";
    ASSERT_EQ(chdir(outer.path.c_str()), 0);
    ASSERT_EQ(mkdir("relativa", 0700), 0);
    setenv("TMPDIR", "relativa", 1);
    {
        // The scope removes the inner folder while the process is still in the outer one and
        // TMPDIR is still relative, before either is put back.
        run::TempFolder inner("asignarprev-test");
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix; the rest of the path is not fixed.
        EXPECT_EQ(inner.path.rfind(outer.path + "/relativa/asignarprev-test.", 0), 0u) << inner.path;
        // A relative path would be looked up from the child's own folder and not be found there;
        // the echoed line shows that the child started and that its output could be collected.
        run::Child child = run::runOne({{"sh", "-c", "echo hola"}, run::kToolLimits}, inner.path);
        EXPECT_EQ(child.out, "hola\n");
    }
    // The environment and the current folder belong to the whole process, so the tests that run
    // later would inherit whatever is left here. A variable that was unset is removed again
    // instead of being left empty.
    if (before != nullptr) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    ASSERT_EQ(chdir(started), 0);
}

// What is handed to the remover is gone once the removals are awaited, and
// a temporary folder goes whole with what was handed over inside it.
TEST(TempFolders, FoldersRemovedInTheBackgroundAreGoneOnceAwaited) {
    std::string gone;
    {
        run::TempFolder temp("asignarprev-test");
        for (int k = 0; k < 20; ++k) {
            std::string folder = temp.path + "/" + std::to_string(k);
            std::filesystem::create_directories(folder + "/a/b");
            std::ofstream(folder + "/a/b/archivo") << "x";
            run::removeInBackground(folder);
        }
        run::awaitRemovals();
        EXPECT_TRUE(std::filesystem::is_empty(temp.path));
        std::filesystem::create_directories(temp.path + "/ultima/a");
        run::removeInBackground(temp.path + "/ultima");
        gone = temp.path;
    }
    EXPECT_FALSE(std::filesystem::exists(gone));
}

// A descriptor the parent holds open without close-on-exec (as a user's
// session leaves a log or a terminal open) does not reach the child.
TEST(Children, InheritNoDescriptorButTheirStreams) {
    run::TempFolder temp("asignarprev-test");
    // Opened without O_CLOEXEC, so a plain fork and exec would hand it on.
    int held = open("/dev/null", O_RDONLY);
    // Descriptors 0 to 2 are streams that a child has in its own right; the check below says
    // something only about a number above them.
    ASSERT_GT(held, 2);
    std::string fd = "/proc/self/fd/" + std::to_string(held);
    run::Child child =
        run::runOne({{"sh", "-c", "[ -e " + fd + " ] && echo abierto || echo cerrado"}, run::kToolLimits}, temp.path);
    // Closed after the child has ended: it had to be open in the parent when the child started, or
    // "cerrado" would prove nothing.
    close(held);
    EXPECT_EQ(child.out, "cerrado\n");
}

// A child that closed its streams is reaped as it exits, not once the wait
// for its output ends: nothing but its exit can end that wait.
TEST(Children, AreReapedAsTheyExitWhateverTheWaitForOutput) {
    run::TempFolder temp("asignarprev-test");
    run::Child child = run::startChild({{"sh", "-c", "exec >&- 2>&-; sleep 0.2"}, run::kToolLimits}, temp.path);
    int64_t startMs = run::nowMs();
    for (int pump = 0; pump < 3 && !child.done; ++pump) run::pumpChildren({&child}, 30000);
    int64_t waitedMs = run::nowMs() - startMs;
    run::killChild(child);
    EXPECT_EQ(child.status, 0);
    EXPECT_LT(waitedMs, 15000);
}

// The cores that may be used, those already taken (repeated once for each group that holds them),
// how many to choose, and the choice expected, in order.
struct GroupCoresCase {
    std::vector<int> allowed, taken;
    size_t count;
    std::vector<int> cores;
};

class GroupCoresTest : public ::testing::TestWithParam<GroupCoresCase> {};

TEST_P(GroupCoresTest, AreThoseThatTheFewestGroupsHold) {
    const GroupCoresCase &c = GetParam();
    EXPECT_EQ(run::coresForGroup(c.allowed, c.taken, c.count), c.cores);
}

// Cores held by fewer groups come first, and ties keep the order of the allowed list. From 4, 7
// and 9 with 4 and 7 taken, 9 is free and comes first, then 4 wins the tie with 7. When more cores
// are asked for than allowed, the choice starts again from its beginning.
INSTANTIATE_TEST_SUITE_P(Groups, GroupCoresTest,
                         ::testing::Values(GroupCoresCase{{0, 1, 2, 3}, {}, 2, {0, 1}},
                                           GroupCoresCase{{0, 1, 2, 3}, {0, 1}, 2, {2, 3}},
                                           GroupCoresCase{{0, 1, 2, 3}, {0, 1, 2}, 2, {3, 0}},
                                           GroupCoresCase{{0, 1, 2, 3}, {0, 1, 2, 3}, 2, {0, 1}},
                                           GroupCoresCase{{4, 7, 9}, {4, 7}, 2, {9, 4}},
                                           GroupCoresCase{{0, 1, 2, 3, 4, 5}, {1, 2}, 4, {0, 3, 4, 5}},
                                           // Fewer cores than runs: they come round again.
                                           GroupCoresCase{{4, 7}, {}, 4, {4, 7, 4, 7}},
                                           GroupCoresCase{{5}, {5, 5}, 2, {5, 5}}));

// Runs commands as one group, each a shell command, and returns the lines
// each printed, as a set.
std::vector<std::set<std::string>> linesOfGroup(const std::vector<const char *> &commands) {
    run::TempFolder temp("asignarprev-test");
    std::vector<run::TaggedJob> jobs;
    for (const char *command : commands) {
        run::Job job = {{"sh", "-c", command}, run::kToolLimits};
        // Before the push, jobs.size() is this command's index. For three commands the first two
        // are tied to the next and the last is not, which closes the group.
        job.groupedWithNext = jobs.size() + 1 < commands.size();
        jobs.push_back({jobs.size(), job});
    }
    std::vector<std::set<std::string>> seen(commands.size());
    // As many runs are allowed at once as there are commands, so the whole group can run together.
    // The first callback hands over the jobs and leaves the vector empty; later calls then return
    // nothing, which tells the queue that no work remains.
    run::runQueue(
        static_cast<int>(commands.size()), temp.path, [&](int) { return std::exchange(jobs, {}); },
        [&](size_t tag, run::Child &child) {
            std::istringstream lines(child.out);
            // The tag is the index given above, so the lines reach their own command's set
            // whichever run ends first. A set drops repeated readings, and its size is then the
            // number of different core lists seen.
            for (std::string line; std::getline(lines, line);) seen[tag].insert(line);
        });
    return seen;
}

// Returns whether this process may run on count cores or more.
bool cores(int count) {
    // Affinity is what this process may use, which can be less than the machine has, for instance
    // under taskset or in a container.
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) >= count;
}

// Prints the cores it may run on, 40 times about 60 ms apart. On a loaded
// machine the samples fall at random phases of the turns: 14 of them missed
// one core of three at a load of 150, where 40 miss one with odds of about
// 3 (2/3)^40, under one in a million.
const char kCoresSeen[] =
    "i=0; while [ $i -lt 40 ]; do grep Cpus_allowed_list /proc/self/status; sleep 0.06; i=$((i + 1)); done";

// Each run of a group is moved, and every process it starts follows: all
// come to run on every core of the group, two of a pair as three of a trio.
TEST(Groups, TurnThroughTheirCoresAsTheyRun) {
    for (size_t count : {2, 3}) {
        // Skipping leaves the test at once. With two cores the pair has already been checked when
        // the trio is skipped.
        if (!cores(static_cast<int>(count))) GTEST_SKIP() << "fewer cores than runs: they share them";
        std::vector<std::set<std::string>> seen = linesOfGroup(std::vector<const char *>(count, kCoresSeen));
        // As many different lists as runs means that the run was moved through the group's cores.
        // Had it been allowed on the whole group at once, one unchanging list would give a size of
        // 1.
        EXPECT_EQ(seen[0].size(), count);
        for (const std::set<std::string> &lines : seen) EXPECT_EQ(lines, seen[0]);
    }
}

// The run that ends first is let go at once with its core; the others turn
// through theirs, and the one left alone stays on the core it was on.
TEST(Groups, TheRunsLeftKeepTheirOwnCoresOnceOneEnded) {
    if (!cores(3)) GTEST_SKIP() << "fewer cores than runs: they share them";
    // The pause lets the "true" beside it end, and its core be let go, before the first reading is
    // taken.
    std::string late = std::string("sleep 0.3; ") + kCoresSeen;
    std::vector<std::set<std::string>> trio = linesOfGroup({"true", late.c_str(), late.c_str()});
    // Two runs remain, so they see two cores, and the equal sets show that they exchange them. The
    // third core, let go with the first run, does not appear among them.
    EXPECT_EQ(trio[1].size(), 2u);
    EXPECT_EQ(trio[1], trio[2]);
    std::vector<std::set<std::string>> pair = linesOfGroup({"true", late.c_str()});
    // One run remains and has nobody to exchange with, so its readings must repeat a single line.
    EXPECT_EQ(pair[1].size(), 1u);
}

// In the last case the shell waits for a background process and neither of them computes, so the
// wall limit applies to it as it does to a plain sleep.
INSTANTIATE_TEST_SUITE_P(Children, WallLimitTest,
                         ::testing::Values(LimitCase{"sleep 30", "tiempo_real"},
                                           LimitCase{"while :; do :; done", "tiempo_cpu"},
                                           LimitCase{"sleep 30 & wait", "tiempo_real"}));

TEST(JudgeLimits, TheCpuLimitLiesBeyondARoundsEarlyStop) {
    run::Limits limits = verdicts::judgeLimits(5000, 0);
    // Works out to 18000 ms: twice the 9000 ms that a run may take against 5000 at 80 % overhead.
    // The CPU limit must leave the judge that much room to stop a slow benchmark by itself and
    // print its verdict.
    EXPECT_GE(limits.cpuSeconds * 1000, 2 * 5000 * 18 / 10);
    EXPECT_EQ(limits.wallMs, limits.cpuSeconds * 1000);
    // A second argument other than 0 is a limit in seconds asked for by the user, and replaces the
    // computed one.
    EXPECT_EQ(verdicts::judgeLimits(5000, 7).cpuSeconds, 7);
}

TEST(JudgeLimits, ALimitTooLowForACorrectRunIsWarnedAbout) {
    // 0 means that no limit was asked for, so there is nothing to warn about. 9 s equals the 9000
    // ms that can still pass against 5000, while 8 s could cut off a correct run.
    EXPECT_EQ(verdicts::limitWarning(0, 5000), "");
    EXPECT_EQ(verdicts::limitWarning(9, 5000), "");
    EXPECT_NE(verdicts::limitWarning(8, 5000).find("--limite-tiempo 8 s"), std::string::npos);
}

/*
 * A run's class against the argument it was given, its time, whether its
 * benchmark stopped, and its class against the class's reference instead.
 */
struct AgainstCase {
    Verdict verdict;
    int64_t timeMs;
    bool stopped;
    int32_t refMs;
    Verdict againstVerdict;
    // Empty when the run has no time to compare, as after a failed check, which is different from
    // an overhead of 0 %.
    std::optional<int64_t> againstPct;
};

class AgainstReferenceTest : public ::testing::TestWithParam<AgainstCase> {};

TEST_P(AgainstReferenceTest, OnlyATimedVerdictMovesWithTheReference) {
    const AgainstCase &c = GetParam();
    verdicts::Outcome outcome;
    outcome.verdict = c.verdict;
    outcome.timeMs = c.timeMs;
    // The stop line is what marks the time as incomplete. The output is passed along with the
    // outcome, which is how againstReference can learn of it.
    std::string out = std::string(c.stopped ? "Benchmark detenido tras los arboles de 900 nodos: ...\n" : "") +
                      "Benchmark de asignarPrev\nTiempo = " + std::to_string(c.timeMs) + " milisegundos\n";
    verdicts::Outcome against = verdicts::againstReference(outcome, out, c.refMs);
    EXPECT_EQ(against.verdict, c.againstVerdict);
    EXPECT_EQ(against.overheadPct, c.againstPct);
    // An explanation must be present exactly when the class is too slow, also for a run that had
    // passed before the comparison.
    EXPECT_EQ(against.diagnostic.empty(), against.verdict != Verdict::kDemasiadoLenta);
}

// 5400 ms against 5000 is 8 %, and 9000 ms is 80 %, the last value that passes. The stopped run
// shows 11000 ms against 9000, about 22 %, and would pass on that figure, but it keeps its class
// because its benchmark did not finish.
INSTANTIATE_TEST_SUITE_P(
    Runs, AgainstReferenceTest,
    ::testing::Values(AgainstCase{Verdict::kCorrecta, 5400, false, 5000, Verdict::kCorrecta, 8},
                      AgainstCase{Verdict::kCorrecta, 9000, false, 5000, Verdict::kCorrecta, 80},
                      // Passed against a higher estimate, too slow against the reference.
                      AgainstCase{Verdict::kCorrecta, 9100, false, 5000, Verdict::kDemasiadoLenta, 82},
                      // A stopped run's time is a bound: too slow whatever the reference.
                      AgainstCase{Verdict::kDemasiadoLenta, 11000, true, 9000, Verdict::kDemasiadoLenta, 22},
                      AgainstCase{Verdict::kIncorrecta, 0, false, 5000, Verdict::kIncorrecta, std::nullopt}));

}  // namespace
