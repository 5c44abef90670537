// Zips unpacked into a folder of the grading's own: every entry that would
// leave it, a link, a bomb and a damaged zip, on zips that the test writes.
#include "grading/unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "grading/submissions.h"
#include "run/files.h"

namespace {

namespace fs = std::filesystem;

// One entry of a zip that a test writes: a file's bytes, a folder (name
// ending in '/'), or a symbolic link to symlink.
struct Entry {
    std::string name;
    std::string bytes;
    std::string symlink = "";
};

void writeZip(const fs::path &file, const std::vector<Entry> &entries) {
    archive *zip = archive_write_new();
    ASSERT_EQ(archive_write_set_format_zip(zip), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(zip, file.c_str()), ARCHIVE_OK);
    for (const Entry &e : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        bool folder = !e.name.empty() && e.name.back() == '/';
        archive_entry_set_filetype(entry, folder ? AE_IFDIR : !e.symlink.empty() ? AE_IFLNK : AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        if (!e.symlink.empty()) archive_entry_set_symlink(entry, e.symlink.c_str());
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.bytes.size()));
        ASSERT_EQ(archive_write_header(zip, entry), ARCHIVE_OK) << e.name << ": " << archive_error_string(zip);
        if (!e.bytes.empty()) archive_write_data(zip, e.bytes.data(), e.bytes.size());
        archive_entry_free(entry);
    }
    archive_write_close(zip);
    archive_write_free(zip);
}

class UnpackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        work = fs::temp_directory_path() / ("desempaquetar-" + std::to_string(getpid()));
        fs::create_directories(work / "a/b");
    }
    void TearDown() override { fs::remove_all(work); }
    std::vector<std::pair<std::string, std::string>> unpack(const std::vector<Entry> &entries,
                                                            grading::UnpackBudget budget = {}) {
        writeZip(work / "z.zip", entries);
        return grading::unpackZip(
            work / "z.zip", work / "a/b/dentro", [](const std::string &name) { return grading::isSolutionFile(name); },
            budget);
    }
    fs::path work;
};

const char kSolution[] = "void asignarPrev(Node *t, Node **pv) { }\n";

TEST_F(UnpackTest, WritesFoldersAndSolutionFilesUnderTheirNamesAndNothingElse) {
    auto refused = unpack({{"Ana Perez_1234567_assignsubmission_file_/", ""},
                           {"Ana Perez_1234567_assignsubmission_file_/entrega/sol.c", kSolution},
                           {"Ana Perez_1234567_assignsubmission_file_/informe.pdf", "%PDF"},
                           {"./Luis/./sol.cpp", kSolution},
                           {"Vacia/leeme.txt", "hola"}});
    EXPECT_TRUE(refused.empty());
    fs::path in = work / "a/b/dentro";
    EXPECT_EQ(run::readFile((in / "Ana Perez_1234567_assignsubmission_file_/entrega/sol.c").string()), kSolution);
    EXPECT_EQ(run::readFile((in / "Luis/sol.cpp").string()), kSolution);
    EXPECT_FALSE(fs::exists(in / "Ana Perez_1234567_assignsubmission_file_/informe.pdf"));
    EXPECT_TRUE(fs::is_directory(in / "Vacia"));
    EXPECT_TRUE(fs::is_empty(in / "Vacia"));
}

TEST_F(UnpackTest, EntriesThatLeaveTheFolderOrAreLinksAreRefusedAndNothingIsWrittenOutside) {
    auto refused = unpack({{"../../x.c", "int x;"},
                           {"a/../../y.c", "int y;"},
                           {"/tmp/z.c", "int z;"},
                           {"enlace.c", "", "/etc/passwd"},
                           {"arriba/", ""},
                           {"arriba/sol.c", kSolution},
                           {"arriba/sol.c", "otra"}});
    std::map<std::string, std::string> why(refused.begin(), refused.end());
    EXPECT_EQ(why["../../x.c"], "su ruta sale de la carpeta: no se desempaqueta");
    EXPECT_EQ(why["a/../../y.c"], "su ruta sale de la carpeta: no se desempaqueta");
    EXPECT_EQ(why["/tmp/z.c"], "su ruta sale de la carpeta: no se desempaqueta");
    EXPECT_EQ(why["enlace.c"], "es un enlace o un dispositivo, que no se desempaqueta");
    EXPECT_EQ(why["arriba/sol.c"], "su nombre aparece dos veces");
    EXPECT_EQ(refused.size(), 5u);
    EXPECT_FALSE(fs::exists(work / "x.c"));
    EXPECT_FALSE(fs::exists(work / "a/x.c"));
    EXPECT_FALSE(fs::exists(work / "a/y.c"));
    EXPECT_EQ(run::readFile((work / "a/b/dentro/arriba/sol.c").string()), kSolution);
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(work / "a/b/dentro")) {
        EXPECT_FALSE(entry.is_symlink()) << entry.path();
    }
}

TEST_F(UnpackTest, AFileThatExpandsPastTheLimitIsRefusedAndAZipPastItsBudgetWhole) {
    std::string huge((17 << 20), '\0');
    auto refused = unpack({{"bomba.c", huge}, {"sol.c", kSolution}});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].second, "descomprime más de 16 MiB, el límite de un archivo");
    EXPECT_FALSE(fs::exists(work / "a/b/dentro/bomba.c"));
    fs::remove_all(work / "a/b/dentro");
    std::vector<Entry> many(5, Entry{"", std::string(1 << 20, 'x')});
    for (size_t i = 0; i < many.size(); ++i) many[i].name = "f" + std::to_string(i) + ".c";
    try {
        unpack(many, {3 << 20, 100});
        FAIL() << "unpacked";
    } catch (const grading::UnpackError &e) {
        EXPECT_STREQ(e.what(), "descomprime más de 3 MiB: no se desempaqueta");
    }
    fs::remove_all(work / "a/b/dentro");
    try {
        unpack(many, {64 << 20, 4});
        FAIL() << "unpacked";
    } catch (const grading::UnpackError &e) {
        EXPECT_STREQ(e.what(), "tiene más de 4 entradas: no se desempaqueta");
    }
}

TEST_F(UnpackTest, AFileThatIsNoZipIsRefusedWhole) {
    std::ofstream(work / "no.zip") << "PK no es un zip";
    grading::UnpackBudget budget;
    EXPECT_THROW(grading::unpackZip(
                     work / "no.zip", work / "dentro", [](const std::string &) { return true; }, budget),
                 grading::UnpackError);
}

// A download zip as the folder, a zip in a student's folder and one at its
// top, each a folder of its own; a zip in a zip is not unpacked.
TEST_F(UnpackTest, ZipsInTheDownloadAreTheirStudentsFolders) {
    writeZip(work / "interior.zip", {{"entrega/sol.c", kSolution}});
    writeZip(work / "doble.zip", {{"otro.zip", run::readFile((work / "interior.zip").string())}});
    writeZip(work / "descarga.zip",
             {{"Ana_1234567_assignsubmission_file_/entrega.zip", run::readFile((work / "interior.zip").string())},
              {"Eva_2345678_assignsubmission_file_/doble.zip", run::readFile((work / "doble.zip").string())},
              {"Luis_3456789_assignsubmission_file_entrega.zip", run::readFile((work / "interior.zip").string())},
              {"../../x.c", "int x;"}});
    std::vector<grading::Submission> found = grading::findSubmissions(work / "descarga.zip", work / "tmp");
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].name, "../../x.c");
    EXPECT_EQ(found[0].reason, "su ruta sale de la carpeta: no se desempaqueta");
    EXPECT_EQ(found[1].name, "Ana_1234567_assignsubmission_file_");
    EXPECT_EQ(run::readFile(found[1].file.string()), kSolution);
    EXPECT_EQ(found[1].file.lexically_relative(work / "tmp").begin()->string().rfind("zip-", 0), 0u);
    EXPECT_EQ(found[2].name, "Eva_2345678_assignsubmission_file_/doble.zip/otro.zip");
    EXPECT_EQ(found[2].reason, "es un zip dentro de otro, que no se desempaqueta");
    EXPECT_EQ(found[3].name, "Luis_3456789_assignsubmission_file_entrega.zip");
    EXPECT_EQ(run::readFile(found[3].file.string()), kSolution);
    EXPECT_FALSE(fs::exists(work / "x.c"));
    // A folder that holds nothing but the download is the download.
    fs::create_directories(work / "clase");
    fs::rename(work / "descarga.zip", work / "clase/Curso 2027-Tarea 3-41.zip");
    std::vector<grading::Submission> again = grading::findSubmissions(work / "clase", work / "tmp2");
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[1].name, "Ana_1234567_assignsubmission_file_");
    // Beside another entry, or named as a student's, it is a student's folder.
    fs::rename(work / "clase/Curso 2027-Tarea 3-41.zip", work / "clase/Eva_2345678_assignsubmission_file_e.zip");
    std::vector<grading::Submission> student = grading::findSubmissions(work / "clase", work / "tmp3");
    ASSERT_FALSE(student.empty());
    EXPECT_EQ(student[0].name.rfind("Eva_2345678_assignsubmission_file_e.zip", 0), 0u);
}

}  // namespace
