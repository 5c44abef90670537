// Compile logs shown with their paths relative to the solution file.
#include "reports/compile_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LogCase {
    const char *label;
    const char *log;
    const char *relative;
};

class CompileLogTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(CompileLogTest, ShowsPathsRelativeToTheSolutionFile) {
    EXPECT_EQ(reports::relativeCompileLog(GetParam().log, "/cursos/entregas/Ana Perez"), GetParam().relative);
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

}  // namespace
