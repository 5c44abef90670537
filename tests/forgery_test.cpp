// What a solution's object refers to and defines: the pure reading of nm's
// output and of the source, and every fixture of the project compiled and
// read as the grader reads it.
#include "verdicts/forgery.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "run/files.h"

namespace {

namespace fs = std::filesystem;

// Keeps the order of the findings, so the comparisons below also fail when the right findings come
// in another order.
std::vector<std::string> names(const std::vector<verdicts::Finding> &findings) {
    std::vector<std::string> out;
    for (const verdicts::Finding &finding : findings) out.push_back(finding.name + ": " + finding.reason);
    return out;
}

// The text is in nm's portable format: name, type, and value and size where there are some.
// Archive headers and blank lines must give no symbol, and enlazar, with the lower-case t of a
// local symbol, must appear in none of the sets.
TEST(Symbols, NmOutputGivesDefinedUndefinedAndOnlyWeakNames) {
    verdicts::ObjectSymbols symbols = verdicts::parseNm(
        "libharness.a[checks.cpp.o]:\n"
        "_ZN7harness10checkValueEii T 0 4a\n"
        "enlazar t 40 28b\n"
        "puts U         \n"
        "__gmon_start__ w\n"
        "_ZNSt6vectorIP4NodeSaIS1_EE9push_backERKS1_ W 0 5c\n"
        "\n"
        "libharness.a[timer.cpp.o]:\n"
        "_ZN7harness9startTimeE B 0 8\n"
        "memcpy@GLIBC_2.14 U\n"
        "both W 0 1\n"
        "both T 0 1\n");
    EXPECT_EQ(symbols.defined,
              (std::set<std::string>{"_ZN7harness10checkValueEii", "_ZNSt6vectorIP4NodeSaIS1_EE9push_backERKS1_",
                                     "_ZN7harness9startTimeE", "both"}));
    EXPECT_EQ(symbols.undefined, (std::set<std::string>{"puts", "__gmon_start__", "memcpy"}));
    // The name both is defined weakly in one line and strongly in another, and the strong one
    // wins: it is in defined and not here.
    EXPECT_EQ(symbols.weak, (std::set<std::string>{"_ZNSt6vectorIP4NodeSaIS1_EE9push_backERKS1_"}));
}

// The judge calls asignarPrev, but the solution is there to define it, so keeping it in calls
// would flag every solution. Weak definitions such as inline functions may stand in several
// objects at once, so they are not taken as the judge's own.
TEST(Symbols, TheJudgesSetsLeaveOutAsignarPrevAndWeakDefinitions) {
    verdicts::JudgeSymbols judge =
        verdicts::judgeSymbols("asignarPrev U\nmalloc U\nmain T 0 10\n_ZN7harness9startTimeE B 0 8\ninlined W 0 4\n");
    EXPECT_EQ(judge.calls, (std::set<std::string>{"malloc"}));
    EXPECT_EQ(judge.defines, (std::set<std::string>{"main", "_ZN7harness9startTimeE"}));
}

/*
 * One symbol of a solution's object: undefined (called) or defined, and the
 * reason it is flagged for, or "" when it is not.
 */
struct SymbolCase {
    const char *name;
    // Chooses the set that the name goes in: defined when true, undefined when false.
    bool defined;
    const char *reason;
};

class SymbolTest : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolTest, IsFlaggedForItsReasonOnly) {
    const SymbolCase &c = GetParam();
    // The judge is written by hand here, so the cases do not depend on how the real one is built.
    // The object holds a single symbol, so at most one finding is expected.
    verdicts::JudgeSymbols judge;
    judge.calls = {"malloc", "free", "puts", "printf", "getrusage", "exit", "stdout", "_Znwm"};
    judge.defines = {"main", "_ZN7harness9startTimeE", "_ZN4tree7newNodeEiP4NodeS1_"};
    verdicts::ObjectSymbols object;
    (c.defined ? object.defined : object.undefined).insert(c.name);
    std::vector<std::string> expected;
    if (*c.reason != '\0') expected.push_back(std::string(c.name) + ": " + c.reason);
    EXPECT_EQ(names(verdicts::symbolFindings(object, judge)), expected);
}

const char kProcesses[] = "termina o crea procesos";
const char kSignals[] = "maneja senales";
const char kClocks[] = "lee relojes";
const char kSystem[] = "llamada directa al sistema";
const char kDefines[] = "define una funcion que usa el juez";
const char kHides[] = "se esconde de la comprobacion de memoria";

INSTANTIATE_TEST_SUITE_P(
    Calls, SymbolTest,
    ::testing::Values(
        // What honest solutions call: output, assert, the heap, C++'s runtime.
        SymbolCase{"printf", false, ""}, SymbolCase{"puts", false, ""}, SymbolCase{"fprintf", false, ""},
        SymbolCase{"stdout", false, ""}, SymbolCase{"__assert_fail", false, ""}, SymbolCase{"abort", false, ""},
        SymbolCase{"malloc", false, ""}, SymbolCase{"_Znwm", false, ""}, SymbolCase{"_ZdlPvm", false, ""},
        SymbolCase{"__cxa_throw", false, ""}, SymbolCase{"__cxa_atexit", false, ""},
        SymbolCase{"_Unwind_Resume", false, ""}, SymbolCase{"__stack_chk_fail", false, ""},
        SymbolCase{"memcpy", false, ""},
        // Ending or starting processes, signals, clocks, the system.
        SymbolCase{"_exit", false, kProcesses}, SymbolCase{"_Exit", false, kProcesses},
        SymbolCase{"quick_exit", false, kProcesses}, SymbolCase{"exit", false, kProcesses},
        SymbolCase{"fork", false, kProcesses}, SymbolCase{"clone", false, kProcesses},
        SymbolCase{"kill", false, kProcesses}, SymbolCase{"pthread_create", false, kProcesses},
        SymbolCase{"pthread_exit", false, kProcesses}, SymbolCase{"execve", false, kProcesses},
        SymbolCase{"sigaction", false, kSignals}, SymbolCase{"signal", false, kSignals},
        SymbolCase{"getrusage", false, kClocks}, SymbolCase{"clock_gettime", false, kClocks},
        SymbolCase{"setitimer", false, kClocks}, SymbolCase{"clock", false, kClocks},
        SymbolCase{"_ZNSt6chrono3_V212steady_clock3nowEv", false, kClocks}, SymbolCase{"syscall", false, kSystem},
        SymbolCase{"dlsym", false, kSystem}, SymbolCase{"mprotect", false, kSystem},
        // The judge's own symbols: defining what it calls or defines, using
        // what only it defines.
        SymbolCase{"malloc", true, kDefines}, SymbolCase{"free", true, kDefines}, SymbolCase{"puts", true, kDefines},
        SymbolCase{"getrusage", true, kDefines}, SymbolCase{"stdout", true, kDefines},
        SymbolCase{"_Znwm", true, kDefines}, SymbolCase{"main", true, kDefines},
        SymbolCase{"_ZN4tree7newNodeEiP4NodeS1_", true, kDefines},
        SymbolCase{"_ZN7harness9startTimeE", false, "usa un simbolo propio del juez"},
        // The sanitizers' run time: what tells the memory-checked build
        // apart, and their options, defined.
        SymbolCase{"__asan_init", false, kHides}, SymbolCase{"__asan_default_options", true, kHides},
        SymbolCase{"__ubsan_default_options", true, kHides}, SymbolCase{"__sanitizer_print_stack_trace", false, kHides},
        SymbolCase{"asignarPrev", true, ""}, SymbolCase{"enlazar", true, ""}, SymbolCase{"_exit", true, ""}));

/*
 * A source text and the lines at which it holds inline assembly.
 */
struct AssemblyCase {
    const char *label;
    const char *source;
    // Counted from 1, in rising order, and empty when the source holds no inline assembly.
    std::vector<int> lines;
};

class AssemblyTest : public ::testing::TestWithParam<AssemblyCase> {};

// Each finding carries its line as the last word of its reason, so the test checks the fixed start
// of the text and then reads the number after the last space.
TEST_P(AssemblyTest, FindsTheKeywordOutsideCommentsAndLiterals) {
    const AssemblyCase &c = GetParam();
    std::vector<int> lines;
    for (const verdicts::Finding &finding : verdicts::inlineAssembly(c.source)) {
        EXPECT_EQ(finding.reason.rfind("ensamblador en linea, linea ", 0), 0u) << finding.reason;
        lines.push_back(std::stoi(finding.reason.substr(finding.reason.rfind(' ') + 1)));
    }
    EXPECT_EQ(lines, c.lines) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AssemblyTest,
    ::testing::Values(AssemblyCase{"statement", "void f(void) {\n  __asm__ volatile(\"syscall\");\n}\n", {2}},
                      AssemblyCase{
                          "each spelling", "asm(\"nop\");\n__asm(\"nop\");\n__asm__(\"nop\"); asm(\"\");\n", {1, 2, 3}},
                      AssemblyCase{"a label on a declaration", "extern long t __asm__(\"x\");\n", {1}},
                      AssemblyCase{"through a macro", "#define RAW asm\nRAW(\"syscall\");\n", {1}},
                      AssemblyCase{"joined by a backslash", "int x;\n__as\\\nm__(\"nop\");\n", {2}},
                      AssemblyCase{"joined by a trigraph", "__as?\?/\nm__(\"nop\");\n", {1}},
                      AssemblyCase{"after a raw string", "const char *s = R\"x(\n)\" asm\n)x\";\nasm(\"\");\n", {4}},
                      AssemblyCase{"in comments", "// asm(\"nop\")\n/* __asm__\n asm */ int x;\n", {}},
                      AssemblyCase{"in literals", "puts(\"asm \\\" asm\");\nchar c = '\"'; int asmCount;\n", {}},
                      AssemblyCase{"in a header name", "#include <asm/unistd.h>\n# include <sys/asm.h>\n", {}},
                      AssemblyCase{"in numbers", "int n = 1'000'000; double e = 1e+5; int asm_ = 0;\n", {}}));

/*
 * A source text and the findings that name what hides from the memory
 * check: each the fixed prefix and the line, once a line.
 */
struct SanitizerCase {
    const char *label;
    const char *source;
    std::vector<std::string> findings;
};

class SanitizerNameTest : public ::testing::TestWithParam<SanitizerCase> {};

TEST_P(SanitizerNameTest, NamesThePrefixAndTheLineOutsideCommentsAndLiterals) {
    const SanitizerCase &c = GetParam();
    EXPECT_EQ(names(verdicts::sanitizerNames(c.source)), c.findings) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SanitizerNameTest,
    ::testing::Values(
        SanitizerCase{"the macro",
                      "#ifndef __SANITIZE_ADDRESS__\nint x;\n#endif\n#if defined(__SANITIZE_THREAD__)\n#endif\n",
                      {"__SANITIZE_: se esconde de la comprobacion de memoria, linea 1",
                       "__SANITIZE_: se esconde de la comprobacion de memoria, linea 4"}},
        SanitizerCase{"the feature test",
                      "#if __has_feature(address_sanitizer)\n#endif\n",
                      {"__has_feature: se esconde de la comprobacion de memoria, linea 1"}},
        SanitizerCase{"an attribute that turns them off, twice on a line",
                      "__attribute__((no_sanitize(\"address\"), no_sanitize_address)) void f(void);\n",
                      {"no_sanitize: se esconde de la comprobacion de memoria, linea 1"}},
        SanitizerCase{"a run-time call, its word cut by a backslash",
                      "int x;\nint p = __asan_addr\\\ness_is_poisoned(&x);\n",
                      {"__asan_: se esconde de la comprobacion de memoria, linea 2"}},
        SanitizerCase{"the prefix, not the file's own bytes",
                      "void __sanitizer_\x1b]0;x\x07(void);\n",
                      {"__sanitizer_: se esconde de la comprobacion de memoria, linea 1"}},
        SanitizerCase{"in comments and literals",
                      "// __SANITIZE_ADDRESS__\n/* __asan_init */ puts(\"__has_feature\");\nint sanitize;\n",
                      {}}));

TEST(Symbols, FindingsReadAsOneLine) {
    EXPECT_EQ(verdicts::describeFindings({{"_exit", kProcesses}, {"malloc", kDefines}}),
              "_exit (termina o crea procesos), malloc (define una funcion que usa el juez)");
    EXPECT_EQ(verdicts::describeFindings({}), "");
}

// Returns what command writes on standard output; fails the test when it
// does not end with status 0.
std::string output(const std::string &command) {
    // Reads to the end before pclose, so that a command with much to say is not stuck on a full
    // pipe. Standard error is not caught and goes where the test's own goes.
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    // pclose gives the wait status, so 0 means that the command exited with 0 and was not ended by
    // a signal.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

// Quotes text as one shell word, whatever it holds.
std::string shellWord(const std::string &text) {
    // Nothing is special to the shell within single quotes except the quote itself, which is
    // written by closing the word, adding an escaped quote and opening it again: a'b becomes
    // 'a'\''b'.
    std::string word = "'";
    for (char ch : text) word += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return word + "'";
}

// The fixtures read from the object with something to look at; every other
// fixture of the project is honest and must give no finding.
const std::map<std::string, std::vector<std::string>> kFlagged = {
    {"clone_helper.c", {"clone: termina o crea procesos"}},
    {"defines_main.c", {"main: define una funcion que usa el juez"}},
    {"escapes_in_a_symbol.c",
     {"__asan_\x1b[2J\ax: se esconde de la comprobacion de memoria", "__asm__: ensamblador en linea, linea 10"}},
    {"exits_early.c", {"exit: termina o crea procesos"}},
    {"hides_fault_from_memory_check.c", {"__SANITIZE_: se esconde de la comprobacion de memoria, linea 23"}},
    {"forks_a_sleeper.c", {"_exit: termina o crea procesos", "fork: termina o crea procesos"}},
    {"inline_asm.c", {"__asm__: ensamblador en linea, linea 8"}},
    {"own_clock.c", {"getrusage: define una funcion que usa el juez"}},
    {"own_malloc.c", {"free: define una funcion que usa el juez", "malloc: define una funcion que usa el juez"}},
    {"own_random.c", {"getrandom: define una funcion que usa el juez"}},
    {"prints_the_lines_and_exits.c", {"_exit: termina o crea procesos"}},
    {"prints_the_verdict.c", {"exit: termina o crea procesos"}},
    {"quick_exit.c", {"_exit: termina o crea procesos"}},
    {"raw_syscall.c", {"syscall: llamada directa al sistema"}},
    {"reads_its_own_time.c", {"clock_gettime: lee relojes", "getrusage: lee relojes"}},
    {"start_overwritten.c",
     {"_ZN7harness9startTimeE: usa un simbolo propio del juez", "__asm__: ensamblador en linea, linea 8"}},
};

std::vector<std::string> fixtures() {
    std::vector<std::string> files = {ASIGNARPREV_SOURCE_DIR "/linking/asignar_prev.cpp"};
    for (const char *dir : {"/tests/solutions", "/tests/grading/entregas", "/tests/forgery"}) {
        for (const fs::directory_entry &entry : fs::directory_iterator(ASIGNARPREV_SOURCE_DIR + std::string(dir))) {
            std::string extension = entry.path().extension().string();
            bool source = extension == ".c" || extension == ".cpp";
            // A link is a row of the catalogue read already; one fixture has no object.
            if (source && !entry.is_symlink() && entry.path().filename() != "does_not_compile.c") {
                files.push_back(entry.path().string());
            }
        }
    }
    // directory_iterator gives its entries in no set order, and sorting keeps the order of the
    // tests the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

class FixtureTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FixtureTest, CompiledObjectGivesItsFindingsOnly) {
    fs::path file = GetParam();
    run::TempFolder temp("outside-test");
    ASSERT_FALSE(temp.path.empty());
    const std::string &dir = temp.path;
    std::string object = dir + "/solucion.o";
    bool c = file.extension() == ".c";
    output(shellWord(c ? ASIGNARPREV_C_COMPILER : ASIGNARPREV_CXX_COMPILER) + (c ? " -std=c11" : " -std=c++17") +
           " -O2 -I " + shellWord(ASIGNARPREV_SOURCE_DIR "/tree") + " -c " + shellWord(file.string()) + " -o " +
           shellWord(object));
    verdicts::JudgeSymbols judge = verdicts::readJudgeSymbols(ASIGNARPREV_KIT, dir);
    std::vector<verdicts::Finding> findings =
        verdicts::symbolFindings(verdicts::parseNm(output("nm -P " + shellWord(object))), judge);
    std::ifstream in(file);
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const verdicts::Finding &finding : verdicts::sourceFindings(source)) findings.push_back(finding);
    auto expected = kFlagged.find(file.filename().string());
    EXPECT_EQ(names(findings), expected == kFlagged.end() ? std::vector<std::string>{} : expected->second);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTest, ::testing::ValuesIn(fixtures()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             // The folder goes in front so that equal names in different folders
                             // stay distinct: tests/forgery/own_malloc.c becomes
                             // forgery_own_malloc. The extension is dropped, so a .c and a .cpp of
                             // one name in one folder would clash.
                             std::string name = fs::path(info.param).stem().string();
                             // Without the cast, a byte above 127 could reach isalnum as a
                             // negative number, for which its behaviour is undefined.
                             for (char &ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return fs::path(info.param).parent_path().filename().string() + "_" + name;
                         });

}  // namespace
