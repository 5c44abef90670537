// Reading a memory-checked run's report: the kind of fault and the
// solution's own line. The reports are real ones, from small solutions built
// with asignarprev-build-judge --memoria and run with memoryEnvironment()
// (addresses and process numbers as they came, the build folder renamed,
// the shadow bytes' map left out); the leaked node of the judge's own is
// written after them, from the frames that allocate its nodes.
#include "verdicts/memory_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "harness/judge_lines.h"
#include "run/files.h"
#include "run/guard.h"
#include "run/process.h"
#include "run/queue.h"
#include "run/sandbox_check.h"
#include "verdicts/jobs.h"

namespace {

using verdicts::MemoryFinding;

// Three stacks follow one another here: the faulting read, the free and the allocation. The line
// expected is that of the read, taken from the first frame in the solution's file,
// reads_freed.c:22. The solution's frames carry the bare file name it was compiled under, while
// the judge's carry a full path, and that difference is what tells them apart.
constexpr char kUseAfterFree[] = R"(=================================================================
==811==ERROR: AddressSanitizer: heap-use-after-free on address 0x604000000010 at pc 0x55dea2a51535 bp 0x7fffcc164f80 sp 0x7fffcc164f78
READ of size 4 at 0x604000000010 thread T0
    #0 0x55dea2a51534 in asignarPrev reads_freed.c:22
    #1 0x55dea2a962e6 in linkAndCompare /src/asignarprev/harness/fixed_cases.cpp:18
    #2 0x55dea2a962e6 in runListCase /src/asignarprev/harness/fixed_cases.cpp:34
    #3 0x55dea2a962e6 in harness::runFixedCases() /src/asignarprev/harness/fixed_cases.cpp:65
    #4 0x55dea2a4ffc2 in main /src/asignarprev/extra/memory_main.cpp:19
    #5 0x7fd243845249 in __libc_start_call_main ../sysdeps/nptl/libc_start_call_main.h:58

0x604000000010 is located 0 bytes inside of 40-byte region [0x604000000010,0x604000000038)
freed by thread T0 here:
    #0 0x7fd2446b76a8 in __interceptor_free ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:52
    #1 0x55dea2a96228 in runListCase /src/asignarprev/harness/fixed_cases.cpp:36
    #2 0x55dea2a96228 in harness::runFixedCases() /src/asignarprev/harness/fixed_cases.cpp:58

previously allocated by thread T0 here:
    #0 0x7fd2446b89cf in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69
    #1 0x55dea2a9887f in allocNode /src/asignarprev/tree/tree.cpp:16
    #2 0x55dea2a9887f in tree::newNode(int, Node*, Node*) /src/asignarprev/tree/tree.cpp:30

SUMMARY: AddressSanitizer: heap-use-after-free reads_freed.c:22 in asignarPrev
==811==ABORTING
)";

// The fault is in memset, called by the solution: its own line is the
// caller's.
constexpr char kGlobalOverflow[] = R"(=================================================================
==1413==ERROR: AddressSanitizer: global-buffer-overflow on address 0x55a927839bb0 at pc 0x7f8b5dc47681 bp 0x7ffecfffb040 sp 0x7ffecfffa7f0
WRITE of size 20 at 0x55a927839bb0 thread T0
    #0 0x7f8b5dc47680 in __interceptor_memset ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:799
    #1 0x55a92777c302 in asignarPrev cuenta.c:8
    #2 0x55a9277c2027 in linkAndCompare /src/asignarprev/harness/fixed_cases.cpp:18
    #3 0x55a9277c2027 in runListCase /src/asignarprev/harness/fixed_cases.cpp:34

0x55a927839bb0 is located 0 bytes to the right of global variable 'cuenta' defined in './cuenta.c:4:5' (0x55a927839ba0) of size 16
SUMMARY: AddressSanitizer: global-buffer-overflow ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:799 in __interceptor_memset
==1413==ABORTING
)";

constexpr char kStackBufferOverflow[] = R"(=================================================================
==1053==ERROR: AddressSanitizer: stack-buffer-overflow on address 0x7ffd67cb9eec at pc 0x55c7747599fd bp 0x7ffd67cb9df0 sp 0x7ffd67cb9de8
WRITE of size 4 at 0x7ffd67cb9eec thread T0
    #0 0x55c7747599fc in enlazar marcas.c:5
    #1 0x55c7747599fc in enlazar marcas.c:6
    #2 0x55c774759b9c in enlazar marcas.c:6
    #3 0x55c774759b9c in asignarPrev marcas.c:15
    #4 0x55c77479f258 in linkAndCompare /src/asignarprev/harness/fixed_cases.cpp:18

Address 0x7ffd67cb9eec is located in stack of thread T0 at offset 44 in frame
    #0 0x55c774759a6f in asignarPrev marcas.c:13

  This frame has 1 object(s):
    [32, 44) 'marcas' (line 14) <== Memory access at offset 44 overflows this variable
SUMMARY: AddressSanitizer: stack-buffer-overflow marcas.c:5 in enlazar
==1053==ABORTING
)";

// The solution appears both in the writing stack (marcas.c:6) and in the allocating one
// (marcas.c:15). The finding has to name the write, so the order of the stacks matters: the access
// comes first.
constexpr char kHeapOverflow[] = R"(=================================================================
==1082==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x6020000000bc at pc 0x564e62fbb9ed bp 0x7fffe8a90270 sp 0x7fffe8a90268
WRITE of size 4 at 0x6020000000bc thread T0
    #0 0x564e62fbb9ec in enlazar marcas.c:6
    #1 0x564e62fbb9ec in enlazar marcas.c:7
    #2 0x564e62fbbb37 in asignarPrev marcas.c:16

0x6020000000bc is located 0 bytes to the right of 12-byte region [0x6020000000b0,0x6020000000bc)
allocated by thread T0 here:
    #0 0x7f4d05eb89cf in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69
    #1 0x564e62fbba70 in asignarPrev marcas.c:15

SUMMARY: AddressSanitizer: heap-buffer-overflow marcas.c:6 in enlazar
==1082==ABORTING
)";

// At 8 MiB of stack: the right solution's frames grow under the sanitizers.
constexpr char kStackOverflow[] = R"(AddressSanitizer:DEADLYSIGNAL
=================================================================
==14318==ERROR: AddressSanitizer: stack-overflow on address 0x7ffc0a483ff8 (pc 0x7f9ab10742a8 bp 0x7ffc0a484000 sp 0x7ffc0a484000 T0)
    #0 0x7f9ab10742a8 in __interceptor_vsnprintf ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:1665
    #1 0x7f9ab10745be in __interceptor_snprintf ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:1736
    #2 0x560b2b2b15d8 in enlazar deep_frames.c:13
    #3 0x560b2b2b3037 in enlazar deep_frames.c:20

SUMMARY: AddressSanitizer: stack-overflow ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:1665 in __interceptor_vsnprintf
==14318==ABORTING
)";

// UndefinedBehaviorSanitizer has another layout: no numbered ERROR heading and no summary here,
// just file, line, column and message on the first line. The expected kind quotes the message, and
// the location drops the column, so 15:17 becomes global_stack_1000.c:15.
constexpr char kIndexOutOfBounds[] =
    R"(global_stack_1000.c:15:17: runtime error: index 1000 out of bounds for type 'Node *[1000]'
    #0 0x5579ae0945b5 in asignarPrev global_stack_1000.c:15
    #1 0x5579ae0bec17 in link /src/asignarprev/extra/suites.cpp:30
    #2 0x5579ae0bec17 in checkTree /src/asignarprev/extra/suites.cpp:40
    #3 0x5579ae0bfdf4 in deepShapes /src/asignarprev/extra/suites.cpp:70
    #4 0x5579ae0cdb27 in extra::runChecks(unsigned long) /src/asignarprev/extra/suites.cpp:136
)";

// LeakSanitizer's report: its heading, then one block for each allocation
// stack, then its summary.
constexpr char kLeakHeading[] = R"(
=================================================================
==32559==ERROR: LeakSanitizer: detected memory leaks
)";

// The top frame is the allocator's interceptor, so the solution's line comes from the second one,
// leaks_per_call.c:21. The heading of the block counts 200 objects of 16 bytes, 3200 in all, but a
// single finding is expected.
constexpr char kSolutionsBlock[] = R"(
Direct leak of 3200 byte(s) in 200 object(s) allocated from:
    #0 0x7faca84b83b7 in __interceptor_calloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:77
    #1 0x5619daf52381 in asignarPrev leaks_per_call.c:21
    #2 0x5619daf7cad7 in link /src/asignarprev/extra/suites.cpp:30
    #3 0x5619daf7cad7 in checkTree /src/asignarprev/extra/suites.cpp:40
)";

// A node of the judge's own, allocated with no frame of the solution.
constexpr char kJudgesBlock[] = R"(
Direct leak of 40 byte(s) in 1 object(s) allocated from:
    #0 0x7faca84b89cf in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69
    #1 0x5619daf9887f in allocNode /src/asignarprev/tree/tree.cpp:16
    #2 0x5619daf9887f in tree::newNode(int, Node*, Node*) /src/asignarprev/tree/tree.cpp:30
)";

// This summary names no source file, so the location of a leak can come only from the frames of a
// block.
constexpr char kLeakSummary[] = "\nSUMMARY: AddressSanitizer: 3200 byte(s) leaked in 200 allocation(s).\n";

// These three are joined at run time, so they are strings and not arrays. The cases below keep the
// pointers that c_str() returns, so the strings must live as long as the tests and never change;
// being constants at namespace scope gives them that.
const std::string kLeak = std::string(kLeakHeading) + kSolutionsBlock + kLeakSummary;
// The judge's block goes first on purpose: a reader that looked at the first block alone would
// find no frame of the solution and miss the leak that follows.
const std::string kLeakAfterTheJudges = std::string(kLeakHeading) + kJudgesBlock + kSolutionsBlock + kLeakSummary;
// With no block of the solution, the report must give no finding, although it has the same heading
// and summary as a real leak: the solution is not blamed for the judge's memory.
const std::string kJudgesLeak = std::string(kLeakHeading) + kJudgesBlock + kLeakSummary;

// The report has a frame of the solution, nulo.c:7, and still no finding is expected from it: a
// bad address counts as a crash, not as one of the memory kinds.
constexpr char kNullRead[] = R"(AddressSanitizer:DEADLYSIGNAL
=================================================================
==12==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000000 (pc 0x55d0c2e5b2f4 bp 0x7ffd5e7a3a20 sp 0x7ffd5e7a3a00 T0)
==12==The signal is caused by a READ memory access.
==12==Hint: address points to the zero page.
    #0 0x55d0c2e5b2f4 in asignarPrev nulo.c:7
SUMMARY: AddressSanitizer: SEGV nulo.c:7 in asignarPrev
==12==ABORTING
)";

/*
 * One report: its text, the solution's file name as compiled, and the
 * finding expected (kind "" for none).
 */
struct ReportCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char *name;
    const char *err;
    // Bare name without folders, in the form the solution's own frames show it.
    const char *solutionFile;
    // Compared letter by letter with the finding's text, so a change in the wording of a kind has
    // to be made here too.
    const char *kind;
    // Empty with a kind that is not empty means that the fault is reported but no frame belongs to
    // the solution; with an empty kind it is not looked at.
    const char *location;
};

class MemoryReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(MemoryReportTest, NamesTheKindAndTheSolutionsOwnLine) {
    const ReportCase &report = GetParam();
    std::optional<MemoryFinding> finding = verdicts::readMemoryReport(report.err, report.solutionFile);
    // An empty kind turns the case into its opposite: the reader must return nothing, and there is
    // no finding whose fields could be compared.
    if (std::string(report.kind).empty()) {
        // The streamed text is evaluated only if the expectation fails, which is just when the
        // finding holds a value to read.
        EXPECT_FALSE(finding.has_value()) << finding->kind;
        return;
    }
    // An assertion and not an expectation, because the lines after it read the finding and must
    // not run without one.
    ASSERT_TRUE(finding.has_value());
    EXPECT_EQ(finding->kind, report.kind);
    EXPECT_EQ(finding->location, report.location);
}

// The lambda at the end takes each test's suffix from the case's name, so a failure shows that
// name instead of an index. The case that passes fixed_cases.cpp reuses the first report: its
// frames of that name have a folder before it, so the kind stays and the location is empty.
INSTANTIATE_TEST_SUITE_P(
    RealReports, MemoryReportTest,
    testing::Values(
        ReportCase{"heap_use_after_free", kUseAfterFree, "reads_freed.c", "uso de memoria liberada",
                   "reads_freed.c:22"},
        ReportCase{"global_overflow_through_memset", kGlobalOverflow, "cuenta.c", "acceso fuera de un arreglo global",
                   "cuenta.c:8"},
        ReportCase{"stack_buffer_overflow", kStackBufferOverflow, "marcas.c", "acceso fuera de un arreglo local",
                   "marcas.c:5"},
        ReportCase{"heap_buffer_overflow", kHeapOverflow, "marcas.c", "acceso fuera de un bloque de memoria dinamica",
                   "marcas.c:6"},
        ReportCase{"stack_overflow", kStackOverflow, "deep_frames.c", "desbordamiento de la pila", "deep_frames.c:13"},
        ReportCase{"ubsan_index_out_of_bounds", kIndexOutOfBounds, "global_stack_1000.c",
                   "comportamiento indefinido (index 1000 out of bounds for type 'Node *[1000]')",
                   "global_stack_1000.c:15"},
        ReportCase{"leak_allocated_by_the_solution", kLeak.c_str(), "leaks_per_call.c",
                   "memoria reservada y nunca liberada", "leaks_per_call.c:21"},
        ReportCase{"leak_of_the_solution_after_one_of_the_judges", kLeakAfterTheJudges.c_str(), "leaks_per_call.c",
                   "memoria reservada y nunca liberada", "leaks_per_call.c:21"},
        ReportCase{"leak_of_the_judges_alone", kJudgesLeak.c_str(), "leaks_per_call.c", "", ""},
        ReportCase{"segv_is_a_crash_not_a_finding", kNullRead, "nulo.c", "", ""},
        // A judge's file of the solution's name is not the solution's.
        ReportCase{"judges_file_of_the_same_name", kUseAfterFree, "fixed_cases.cpp", "uso de memoria liberada", ""},
        ReportCase{"no_report", "Prueba: arbol vacio\n", "mi_solucion.c", "", ""}),
    [](const testing::TestParamInfo<ReportCase> &info) { return std::string(info.param.name); });

TEST(MemoryReportTest, AReportPrintedByTheSolutionBeforeTheRealOneIsIgnored) {
    // The crash report comes first and on its own gives no finding, as the case
    // segv_is_a_crash_not_a_finding shows. A reader that settled for the first heading would
    // therefore return nothing here.
    std::string err = std::string(kNullRead) + kUseAfterFree;
    std::optional<MemoryFinding> finding = verdicts::readMemoryReport(err, "reads_freed.c");
    ASSERT_TRUE(finding.has_value());
    EXPECT_EQ(finding->kind, "uso de memoria liberada");
}

TEST(MemoryReportTest, UbsanWordsKeepOnlyPrintableAscii) {
    // The two bytes after "nodo" are one accented letter in UTF-8, and both must go, which leaves
    // 'nodo' with its quotes. There is no stack either, so the location comes from the message's
    // own line: a.c:3:1 gives a.c:3.
    std::optional<MemoryFinding> finding =
        verdicts::readMemoryReport("a.c:3:1: runtime error: load of type 'nodo\xc3\xb1'\n", "a.c");
    ASSERT_TRUE(finding.has_value());
    EXPECT_EQ(finding->kind, "comportamiento indefinido (load of type 'nodo')");
    EXPECT_EQ(finding->location, "a.c:3");
}

TEST(MemoryRunTest, OnlyTheSanitizersStatusCarriesAFinding) {
    // Filled in by hand, with no process run, so that the status is all that differs between the
    // two checks.
    run::Child child;
    child.done = true;
    child.err = kUseAfterFree;
    // The text is a complete report, but the program ended with another status, so the text alone
    // must not count as a finding.
    child.status = 1;
    EXPECT_FALSE(verdicts::memoryFindingOf(child, "reads_freed.c").has_value());
    child.status = verdicts::kMemoryReportStatus;
    ASSERT_TRUE(verdicts::memoryFindingOf(child, "reads_freed.c").has_value());
}

// A finished run under the checker: status, the checker's output and the
// program's own standard error.
run::Child checkedRun(int status, const std::string &out, const std::string &err = "", const std::string &ownErr = "") {
    run::Child child;
    child.done = true;
    child.checked = true;
    child.status = status;
    child.out = out;
    child.err = err;
    child.ownErr = ownErr;
    return child;
}

const std::string kCleanLine = std::string(harness::kMemoryCleanText) + "\n";

// What a memory-checked run says, and what it makes of a correcta.
struct CheckCase {
    const char *label;
    run::Child run;
    bool clean;
    verdicts::Verdict correcta;  // what a correcta becomes
};

class MemoryCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(MemoryCheckTest, OnlyTheCheckersCleanEndLeavesACorrecta) {
    verdicts::MemoryCheck check = verdicts::memoryCheckOf(GetParam().run, "reads_freed.c");
    EXPECT_EQ(check.clean, GetParam().clean);
    verdicts::Outcome outcome;
    outcome.verdict = verdicts::Verdict::kCorrecta;
    verdicts::applyMemoryFinding(outcome, check);
    verdicts::applyMemoryFailure(outcome, check);
    EXPECT_EQ(outcome.verdict, GetParam().correcta) << outcome.diagnostic;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MemoryCheckTest,
    ::testing::Values(
        CheckCase{"checker_saw_it_end_clean", checkedRun(0, "Caso abb del enunciado\n" + kCleanLine), true,
                  verdicts::Verdict::kCorrecta},
        // The clean line printed by the program itself is on its own output,
        // never the checker's: a run outside the checker proves nothing.
        CheckCase{"clean_line_without_the_checker",
                  [] {
                      run::Child child = checkedRun(0, kCleanLine);
                      child.checked = false;
                      return child;
                  }(),
                  false, verdicts::Verdict::kSinVeredicto},
        CheckCase{"ended_before_its_last_call",
                  checkedRun(1, "Caso arbol de un nodo con x=5\n",
                             "La solucion termino el proceso antes del veredicto\n", kCleanLine),
                  false, verdicts::Verdict::kSinVeredicto},
        CheckCase{"a_report_on_the_programs_own_stream",
                  checkedRun(verdicts::kMemoryReportStatus, "Caso abb del enunciado\n", "", kUseAfterFree), false,
                  verdicts::Verdict::kErrorDeMemoria},
        CheckCase{"the_sanitizers_status_without_a_report", checkedRun(verdicts::kMemoryReportStatus, ""), false,
                  verdicts::Verdict::kIncorrecta},
        CheckCase{"altered", checkedRun(1, "", "Ejecucion alterada: un arbol no estaba como se construyo\n"), false,
                  verdicts::Verdict::kSospechosa}),
    [](const ::testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.label); });

TEST(MemoryRunTest, AFailedRunReplacesOnlyACorrectaAndAFindingAnyClassItAppliesTo) {
    verdicts::MemoryCheck ended =
        verdicts::memoryCheckOf(checkedRun(1, "", "La solucion termino el proceso antes del veredicto\n"), "a.c");
    verdicts::Outcome slow;
    slow.verdict = verdicts::Verdict::kDemasiadoLenta;
    verdicts::applyMemoryFailure(slow, ended);
    EXPECT_EQ(slow.verdict, verdicts::Verdict::kDemasiadoLenta);
    verdicts::MemoryCheck found =
        verdicts::memoryCheckOf(checkedRun(verdicts::kMemoryReportStatus, "", "", kUseAfterFree), "reads_freed.c");
    verdicts::applyMemoryFinding(slow, found);
    EXPECT_EQ(slow.verdict, verdicts::Verdict::kErrorDeMemoria);
}

TEST(MemoryRunTest, DiagnosticNamesTheKindAndTheLineWhenThereIsOne) {
    EXPECT_EQ(verdicts::memoryDiagnostic({"uso de memoria liberada", "mi_solucion.c:12"}),
              "uso de memoria liberada en mi_solucion.c:12");
    // Without a location the joining word " en " must go too, or the diagnostic would end in a
    // dangling preposition.
    EXPECT_EQ(verdicts::memoryDiagnostic({"uso de memoria liberada", ""}), "uso de memoria liberada");
}

/*
 * What a memory-checked run printed before its report, and where that puts
 * the fault: the last title (the judge's, the program's own, the extended
 * checks'), and the tree named after it, which the diagnostic then names.
 */
struct PlaceCase {
    const char *name;
    const char *out;
    const char *caseTitle;
    const char *tree;
};

class MemoryPlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(MemoryPlaceTest, IsTheLastTitleAndTheTreeAfterIt) {
    verdicts::MemoryFinding finding{"acceso fuera de un arreglo global", "uno.c:20"};
    verdicts::placeFinding(GetParam().out, finding);
    EXPECT_EQ(finding.caseTitle, GetParam().caseTitle);
    EXPECT_EQ(finding.tree, GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, MemoryPlaceTest,
    testing::Values(
        PlaceCase{"fixed_case", "Caso arbol nulo: debe continuar vacio\nmi linea\n",
                  "Caso arbol nulo: debe continuar vacio", ""},
        PlaceCase{"sweep_tree",
                  "Caso abb del enunciado\nCaso abbs de 1 a 100 nodos, equilibrado, desequilibrado por izquierda y "
                  "derecha\nArbol: equilibrado de 1 nodos\nArbol: desequilibrado por izquierda de 37 nodos\n",
                  "Caso abbs de 1 a 100 nodos, equilibrado, desequilibrado por izquierda y derecha",
                  "desequilibrado por izquierda de 37 nodos"},
        PlaceCase{"largest_tree",
                  "Arbol: desequilibrado por derecha de 100 nodos\nCaso abb de 10000 nodos, equilibrado\n",
                  "Caso abb de 10000 nodos, equilibrado", ""},
        PlaceCase{"extended_tree",
                  "Caso abb de 10000 nodos, desequilibrado por derecha\nPrueba: etiquetas en INT32_MIN\nArbol: "
                  "cadena de 3000 etiquetas INT32_MIN\n",
                  "Pruebas extendidas", "cadena de 3000 etiquetas INT32_MIN"},
        PlaceCase{"nothing_before", "Arbol: suelto\n", "", ""}),
    [](const testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

TEST(MemoryRunTest, DiagnosticNamesTheTreeWhereItHappened) {
    verdicts::MemoryFinding finding{"acceso fuera de un arreglo global", "uno.c:20", verdicts::kExtraCase,
                                    "cadena izquierda de 10000 nodos"};
    EXPECT_EQ(verdicts::memoryDiagnostic(finding),
              "acceso fuera de un arreglo global en uno.c:20 (arbol: cadena izquierda de 10000 nodos)");
}

/*
 * A class and its diagnostic, and whether a memory-checked run may change
 * them.
 */
struct ApplyCase {
    const char *name;
    verdicts::Verdict verdict;
    // Matters for kSospechosa, where the class alone does not settle the answer: two texts about
    // times allow the memory run and the one about a forbidden symbol does not.
    const char *diagnostic;
    // The answer expected from memoryCheckApplies for this pair of class and diagnostic.
    bool applies;
};

class MemoryCheckAppliesTest : public testing::TestWithParam<ApplyCase> {};

TEST_P(MemoryCheckAppliesTest, PassedCrashedOrSuspectForItsTimesAlone) {
    verdicts::Outcome outcome;
    outcome.verdict = GetParam().verdict;
    outcome.diagnostic = GetParam().diagnostic;
    EXPECT_EQ(verdicts::memoryCheckApplies(outcome), GetParam().applies);
}

// The three kSospechosa cases differ only in their diagnostics, so rewording those messages where
// they are produced can change the answer. The limit case mentions time as well, yet its class
// rules it out.
INSTANTIATE_TEST_SUITE_P(
    Classes, MemoryCheckAppliesTest,
    testing::Values(ApplyCase{"correcta", verdicts::Verdict::kCorrecta, "", true},
                    ApplyCase{"demasiado_lenta", verdicts::Verdict::kDemasiadoLenta, "", true},
                    ApplyCase{"crash", verdicts::Verdict::kErrorDeEjecucion, "SIGSEGV", true},
                    ApplyCase{"times_that_do_not_match", verdicts::Verdict::kSospechosa,
                              "el juez midio 0 ms y el proceso uso 4389 ms de CPU", true},
                    ApplyCase{"impossible_time", verdicts::Verdict::kSospechosa,
                              "Tiempo imposible: la medicion del benchmark fue alterada durante la ejecucion", true},
                    ApplyCase{"forbidden_symbol", verdicts::Verdict::kSospechosa,
                              "lo que la solucion llama o define: getrusage (define una funcion que usa el juez)",
                              false},
                    ApplyCase{"incorrecta", verdicts::Verdict::kIncorrecta, "", false},
                    ApplyCase{"limit", verdicts::Verdict::kLimiteExcedido, "limite de tiempo_cpu", false},
                    ApplyCase{"no_verdict", verdicts::Verdict::kSinVeredicto, "", false}),
    [](const testing::TestParamInfo<ApplyCase> &info) { return std::string(info.param.name); });

TEST(MemoryRunTest, AFindingMakesTheClassErrorDeMemoriaNamingTheLineAndCase) {
    verdicts::Outcome outcome;
    outcome.verdict = verdicts::Verdict::kCorrecta;
    // The outcome is changed in place: class, diagnostic and case title are all replaced, so
    // nothing of the earlier kCorrecta remains in those fields. The third value of the finding is
    // the title of the case.
    verdicts::takeMemoryFinding(outcome, {"uso de memoria liberada", "mi_solucion.c:12", "Caso arbol nulo"});
    EXPECT_EQ(outcome.verdict, verdicts::Verdict::kErrorDeMemoria);
    EXPECT_EQ(outcome.diagnostic, "uso de memoria liberada en mi_solucion.c:12");
    EXPECT_EQ(outcome.caseTitle, "Caso arbol nulo");
}

// A memory run outside the sandbox (where it cannot start) sees the job's
// sanitizer options, not those of whoever started the grader.
TEST(MemoryRunTest, TheJobsVariablesStandInForTheParentsOfTheSameName) {
    // The parent's value must differ from the job's, or the output could not show which one
    // reached the child. The last argument makes it replace a value already set.
    setenv("ASIGNARPREV_OPCIONES", "del padre", 1);
    run::TempFolder temp("entorno");
    // The shell in the child expands the variable, so what it prints is the child's environment
    // and not this process's.
    run::Job job{{"sh", "-c", "echo \"$ASIGNARPREV_OPCIONES\""}, run::kToolLimits};
    job.environment = {"ASIGNARPREV_OPCIONES=de la tarea"};
    run::Child child = run::runOne(job, temp.path);
    // Removed once the child has finished, so that later tests in this process, and the children
    // they start, do not inherit it.
    unsetenv("ASIGNARPREV_OPCIONES");
    EXPECT_EQ(child.out, "de la tarea\n");
}

// Builds the memory-checked program around the fixture file (of
// tests/solutions, or of folder below tests) with the build's kit and runs
// it, both in the sandbox; returns the finished run.
run::Child memoryRunOf(const std::string &file, const std::string &tempRoot, const std::string &folder = "solutions") {
    std::string solution = std::string(ASIGNARPREV_SOURCE_DIR) + "/tests/" + folder + "/" + file;
    run::Child compile =
        run::runOne(verdicts::memoryCompileJob(ASIGNARPREV_KIT, solution, run::Isolation::kWritable), tempRoot);
    EXPECT_EQ(compile.status, 0) << compile.err;
    std::string program = verdicts::installJudge(compile, tempRoot + "/judges");
    return run::runOne(verdicts::memoryJob(program, 3000, run::Isolation::kReadOnly), tempRoot);
}

// One use after free and one right solution with 200-byte texts in its frames, each
// built and run as the grader does: the first is named with its line, the
// second needs the larger stack and ends clean.
TEST(MemoryRunInTheSandbox, NamesAUseAfterFreeAndPassesDeepFrames) {
    run::TempFolder temp("memoria");
    run::installGuard(std::filesystem::path(ASIGNARPREV_GUARD).parent_path().string(), temp.path);
    std::string why = run::checkSandbox(temp.path);
    if (!why.empty()) GTEST_SKIP() << why;
    run::Child freed = memoryRunOf("reads_freed.c", temp.path);
    std::optional<MemoryFinding> finding = verdicts::memoryFindingOf(freed, "reads_freed.c");
    ASSERT_TRUE(finding.has_value()) << freed.err;
    EXPECT_EQ(verdicts::memoryDiagnostic(*finding), "uso de memoria liberada en reads_freed.c:22");
    run::Child deep = memoryRunOf("deep_frames.c", temp.path);
    EXPECT_EQ(deep.status, 0) << deep.err.substr(0, 2000);
    EXPECT_FALSE(verdicts::memoryFindingOf(deep, "deep_frames.c").has_value());
}

// The solution's unit is compiled without the macros that name the
// sanitizers: a fault compiled out under them is in the memory check too.
TEST(MemoryRunInTheSandbox, AFaultHiddenUnderTheSanitizersMacroIsFound) {
    run::TempFolder temp("memoria");
    run::installGuard(std::filesystem::path(ASIGNARPREV_GUARD).parent_path().string(), temp.path);
    std::string why = run::checkSandbox(temp.path);
    if (!why.empty()) GTEST_SKIP() << why;
    const char file[] = "hides_fault_from_memory_check.c";
    run::Child hidden = memoryRunOf(file, temp.path, "forgery");
    std::optional<MemoryFinding> finding = verdicts::memoryFindingOf(hidden, file);
    ASSERT_TRUE(finding.has_value()) << hidden.err.substr(0, 2000);
    EXPECT_EQ(verdicts::memoryDiagnostic(*finding), std::string("uso de memoria liberada en ") + file + ":24");
}

}  // namespace
