// Finding a folder's submissions: files, folders, the shapes that learning
// platforms export, the entries that are refused unread, and a file read
// again as it was found.
#include "grading/submissions.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    // In the order people sort names, case aside (sortsBefore).
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0].name, "a con espacio.cpp");
    EXPECT_EQ(found[1].name, "Ana_123/entrega");
    EXPECT_EQ(found[1].file, root / "Ana_123/entrega/sol.cc");
    EXPECT_EQ(found[2].name, "b.c");
    EXPECT_EQ(found[3].name, "Luis");
    EXPECT_TRUE(found[3].file.empty());
    EXPECT_EQ(found[3].reason, "varios archivos de solución: dos.cxx, uno.c; cuál se califica lo decide una persona");
    EXPECT_EQ(found[3].candidates, (std::vector<std::string>{"dos.cxx", "uno.c"}));
    EXPECT_EQ(found[4].name, "Vacia");
    EXPECT_TRUE(found[4].file.empty());
    EXPECT_EQ(found[4].reason, "no hay archivo de solución");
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

/*
 * Gradescope's folder, one student's: its files (a text, or nullptr for a
 * link to sol.c) and the submission it is, with the file graded (below the
 * folder, or "") and the start of its reason.
 */
struct OneFolderCase {
    std::vector<std::pair<std::string, const char *>> files;
    std::string name, file, reason;
    std::vector<std::string> ungraded, candidates;
};

class OneSubmissionTest : public SubmissionsTest, public ::testing::WithParamInterface<OneFolderCase> {};

TEST_P(OneSubmissionTest, IsChosenAsAFoldersFilesAre) {
    const OneFolderCase &c = GetParam();
    fs::path folder = root / "submission";
    fs::create_directories(folder);
    for (const auto &[path, text] : c.files) {
        fs::create_directories((folder / path).parent_path());
        if (text == nullptr) {
            fs::create_symlink(folder / "sol.c", folder / path);
        } else {
            std::ofstream(folder / path) << text;
        }
    }
    grading::Submission one = grading::findOneSubmission(folder, root / "desempaque");
    EXPECT_EQ(one.name, c.name);
    EXPECT_EQ(one.file.empty() ? "" : one.file.lexically_relative(folder).string(), c.file);
    EXPECT_EQ(one.reason.substr(0, c.reason.size()), c.reason) << one.reason;
    EXPECT_EQ(one.ungraded, c.ungraded);
    EXPECT_EQ(one.candidates, c.candidates);
}

INSTANTIATE_TEST_SUITE_P(
    Gradescope, OneSubmissionTest,
    ::testing::Values(OneFolderCase{{{"sol.c", kSolution}, {"prueba_main.c", kDriver}},
                                    "sol.c",
                                    "sol.c",
                                    "",
                                    {"prueba_main.c: define main"},
                                    {}},
                      OneFolderCase{{{"src/sol.c", kSolution}, {"prueba_main.c", kDriver}, {"notas.c", "int x;\n"}},
                                    "sol.c",
                                    "src/sol.c",
                                    "",
                                    {"notas.c: no define asignarPrev", "prueba_main.c: define main"},
                                    {}},
                      OneFolderCase{{{"a.c", kSolution}, {"b.c", kSolution}, {"prueba.c", kDriver}},
                                    "entrega",
                                    "",
                                    "varios archivos de solución: a.c, b.c; cuál se califica lo decide una persona",
                                    {},
                                    {"a.c", "b.c"}},
                      OneFolderCase{{{"solo_main.c", kDriver}}, "solo_main.c", "solo_main.c", "", {}, {}},
                      OneFolderCase{{{"sol.c", kSolution}, {"enlace.c", nullptr}},
                                    "sol.c",
                                    "sol.c",
                                    "",
                                    {"enlace.c: es un enlace simbólico, que no se sigue"},
                                    {}},
                      OneFolderCase{{{"leeme.txt", "x"}},
                                    "entrega",
                                    "",
                                    "la entrega debe tener un archivo .c, .cc, .cpp o .cxx, y tiene 0",
                                    {},
                                    {}}));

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
                                               "mide 1073741824 bytes, más que el límite de 16 MiB de un archivo"},
                                           FileShape{"one_byte_over_the_limit", false, (off_t{16} << 20) + 1,
                                                     "mide 16777217 bytes, más que el límite de 16 MiB de un archivo"},
                                           FileShape{"exactly_the_limit", false, off_t{16} << 20, ""}),
                         [](const ::testing::TestParamInfo<FileShape> &info) { return info.param.label; });

/*
 * A solution file found and taken, then changed before the grader reads
 * it: reading it makes the same checks again on the file it reads, and
 * refuses what they refuse.
 */
struct ChangedFile {
    std::string label;
    std::function<void(const fs::path &)> change;
    std::string reason;
};

class ChangedFileTest : public SubmissionsTest, public ::testing::WithParamInterface<ChangedFile> {};

TEST_P(ChangedFileTest, IsReadOnlyAsTheFileItWasFoundToBe) {
    const ChangedFile &c = GetParam();
    put("sol.c");
    ASSERT_EQ(grading::findSubmissions(root).at(0).file, root / "sol.c");
    c.change(root / "sol.c");
    std::string bytes;
    EXPECT_EQ(grading::readSolution(root / "sol.c", bytes), c.reason);
    if (c.reason.empty()) {
        EXPECT_EQ(bytes, "x");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChangedFileTest,
    ::testing::Values(ChangedFile{"unchanged", [](const fs::path &) {}, ""},
                      ChangedFile{"replaced_by_a_link",
                                  [](const fs::path &file) {
                                      fs::remove(file);
                                      fs::create_symlink("/etc/passwd", file);
                                  },
                                  "no se puede leer: Too many levels of symbolic links"},
                      ChangedFile{"replaced_by_a_pipe",
                                  [](const fs::path &file) {
                                      fs::remove(file);
                                      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
                                  },
                                  "no es un archivo regular"},
                      ChangedFile{"given_a_second_name",
                                  [](const fs::path &file) { fs::create_hard_link(file, file.parent_path() / "otro"); },
                                  "tiene 2 enlaces fisicos: un archivo con otros nombres no se lee"},
                      ChangedFile{
                          "grown_past_the_limit",
                          [](const fs::path &file) { ASSERT_EQ(truncate(file.c_str(), (off_t{16} << 20) + 1), 0); },
                          "mide 16777217 bytes, más que el límite de 16 MiB de un archivo"}),
    [](const ::testing::TestParamInfo<ChangedFile> &info) { return info.param.label; });

}  // namespace
