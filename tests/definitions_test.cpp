// What a file defines, read by lexing alone: pure functions.
#include "grading/definitions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DefinitionCase {
    const char *what;
    const char *source;
    bool asignarPrev, main;
};

class DefinitionsTest : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(DefinitionsTest, ReadsWhatTheFileDefinesWithoutIncludingOrExpandingAnything) {
    const DefinitionCase &c = GetParam();
    grading::Definitions found = grading::definitionsIn(c.source);
    EXPECT_EQ(found.asignarPrev, c.asignarPrev) << c.what;
    EXPECT_EQ(found.main, c.main) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DefinitionsTest,
    ::testing::Values(
        DefinitionCase{"a solution", "#include \"asignar_prev.h\"\nvoid asignarPrev(Node *t, Node **pv) {\n}\n", true,
                       false},
        DefinitionCase{"a test driver that declares and calls it",
                       "#include <stdio.h>\nvoid asignarPrev(Node *t, Node **pv);\n"
                       "int main(int argc, char **argv) {\n  asignarPrev(NULL, &p);\n  return 0;\n}\n",
                       false, true},
        DefinitionCase{"both in one file", "void asignarPrev(Node *t, Node **pv) { }\nint main(void) { return 0; }\n",
                       true, true},
        DefinitionCase{"C++ with words before its body",
                       "extern \"C\" {\nvoid asignarPrev(Node *t, Node **pv) noexcept\n{\n}\n}\n", true, false},
        DefinitionCase{"a body in comments and strings",
                       "// void asignarPrev(Node *t, Node **pv) {}\n/* int main() { } */\n"
                       "const char *s = \"void asignarPrev(Node *t) {\";\nchar q = '{';\n"
                       "const char *r = R\"x(int main() { })x\";\n",
                       false, false},
        DefinitionCase{"a preprocessor line, continued",
                       "#define DEF void asignarPrev(Node *t, Node **pv) \\\n  { }\nint x;\n", false, false},
        DefinitionCase{"a name that a macro makes is not seen",
                       "#define NOMBRE asignarPrev\nvoid NOMBRE(Node *t, Node **pv) { }\n", false, false},
        DefinitionCase{"a member called main", "struct S { void f() { t.main() ; } };\nint x = s.main();\n", false,
                       false},
        DefinitionCase{"nested parentheses", "void asignarPrev(Node *t, Node **pv /* (x) */, int (*f)(int)) { }\n",
                       true, false},
        DefinitionCase{"an unclosed comment", "void asignarPrev(Node *t) { }\n/* int main() {", true, false}));

}  // namespace
