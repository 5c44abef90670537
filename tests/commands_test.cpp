// The grader's commands called as a library: what each writes, its one line
// on standard error and its status, for the paths that grade nothing.
#include "grading/commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "reports/record.h"
#include "run/files.h"

namespace {

namespace fs = std::filesystem;

class CommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("comandos-" + std::to_string(getpid()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Returns a command line that grades or merges into reports under root.
    grading::CommandLine lineOf(const std::string &dir) {
        grading::CommandLine line;
        line.options.dir = dir;
        line.options.kit = (root / "no-kit").string();
        line.files.json = (root / "informes" / "clase.json").string();
        line.files.csv = (root / "informes" / "clase.csv").string();
        return line;
    }

    // Writes a shard's report of one submission named name; returns its path.
    std::string shard(int index, const std::string &name) {
        reports::GradeReport report;
        report.judgeBuild = "x";
        report.listing = "l";
        report.shardCount = 2;
        report.shards = {index};
        report.submissions.push_back({});
        report.submissions[0].name = name;
        std::string path = (root / ("parte" + std::to_string(index) + ".json")).string();
        EXPECT_TRUE(run::writeWhole(path, reports::toJson(report)));
        return path;
    }

    // Runs command, keeping what it wrote on standard error in err.
    template <typename Command>
    int run(Command command) {
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        int status = command();
        err = ::testing::internal::GetCapturedStderr();
        out = ::testing::internal::GetCapturedStdout();
        return status;
    }

    fs::path root;
    std::string out, err;
};

TEST_F(CommandsTest, MergeJoinsTheShardsIntoEveryReportAskedFor) {
    grading::CommandLine line = lineOf("");
    line.merge = true;
    line.inputs = {shard(2, "z.c"), shard(1, "a.c")};
    EXPECT_EQ(run([&] { return grading::mergeCommand(line); }), 0) << err;
    reports::GradeReport merged = reports::fromJson(run::readFile(line.files.json));
    ASSERT_EQ(merged.submissions.size(), 2u);
    EXPECT_EQ(merged.submissions[0].name, "a.c");
    EXPECT_EQ(run::readFile(line.files.csv).rfind("name,verdict,", 0), 0u);
    EXPECT_NE(out.find("a.c"), std::string::npos) << "the table on standard output";
}

TEST_F(CommandsTest, MergeRefusesAMissingShardInOneLineWithStatusTwo) {
    grading::CommandLine line = lineOf("");
    line.inputs = {shard(1, "a.c"), (root / "falta.json").string()};
    EXPECT_EQ(run([&] { return grading::mergeCommand(line); }), 2);
    EXPECT_EQ(err, "No existe el informe " + (root / "falta.json").string() + "\n");
    EXPECT_FALSE(fs::exists(line.files.json));
}

TEST_F(CommandsTest, AReportThatCannotBeWrittenWritesNoneAndSaysWhy) {
    std::ofstream(root / "archivo") << "x";
    grading::CommandLine line = lineOf("");
    line.inputs = {shard(1, "a.c"), shard(2, "z.c")};
    line.files.csv = (root / "archivo" / "clase.csv").string();
    EXPECT_EQ(run([&] { return grading::mergeCommand(line); }), 2);
    EXPECT_EQ(err, "No se puede escribir el informe " + line.files.csv +
                       ": no se puede crear su carpeta, una parte de la ruta no es una carpeta\n");
    EXPECT_FALSE(fs::exists(line.files.json)) << "all or none";
}

TEST_F(CommandsTest, GradingAFolderThatIsNotThereOrHoldsNoSubmissionGradesNothing) {
    grading::CommandLine missing = lineOf((root / "no").string());
    EXPECT_EQ(run([&] { return grading::gradeCommand(missing); }), 2);
    EXPECT_EQ(err, "No existe la carpeta de entregas: " + (root / "no").string() + "\n");
    fs::create_directories(root / "vacia");
    grading::CommandLine empty = lineOf((root / "vacia").string());
    EXPECT_EQ(run([&] { return grading::gradeCommand(empty); }), 2);
    EXPECT_EQ(err, "La carpeta " + (root / "vacia").string() + " no tiene entregas (.c, .cc, .cpp o .cxx)\n");
}

TEST_F(CommandsTest, CheckingOnlyReadsTheFolderOnceAndMakesTheReportsFolders) {
    fs::create_directories(root / "entregas");
    std::ofstream(root / "entregas" / "a.c") << "void asignarPrev(void) {}\n";
    grading::CommandLine line = lineOf((root / "entregas").string());
    line.checkOnly = true;
    EXPECT_EQ(run([&] { return grading::gradeCommand(line); }), 0) << err;
    EXPECT_TRUE(fs::is_directory(root / "informes"));
    EXPECT_FALSE(fs::exists(line.files.json)) << "nothing graded, nothing written";
}

TEST_F(CommandsTest, AFaultOfTheToolIsReportedOnceWithStatusOne) {
    fs::create_directories(root / "entregas");
    std::ofstream(root / "entregas" / "a.c") << "void asignarPrev(void) {}\n";
    grading::CommandLine line = lineOf((root / "entregas").string());
    EXPECT_EQ(run([&] { return grading::gradeCommand(line); }), 1);
    EXPECT_EQ(err, "asignarprev-grade: No existe el kit del juez: " + line.options.kit + "\n");
}

TEST_F(CommandsTest, GradescopeWithoutOneSubmissionWritesItsResultUngraded) {
    fs::create_directories(root / "submission");
    grading::CommandLine line = lineOf("");
    EXPECT_EQ(run([&] { return grading::gradescopeCommand(line, root.string()); }), 0) << err;
    nlohmann::json results = nlohmann::json::parse(run::readFile((root / "results" / "results.json").string()));
    EXPECT_EQ(results["score"], 0);
    EXPECT_NE(results.dump().find("y tiene 0"), std::string::npos) << results.dump();
}

TEST_F(CommandsTest, GradescopeLeavesTwoSolutionsToAPersonAndShowsNoScore) {
    const char solution[] = "void asignarPrev(void *t, void **pv) { }\n";
    fs::create_directories(root / "submission");
    std::ofstream(root / "submission" / "a.c") << solution;
    std::ofstream(root / "submission" / "b.c") << solution;
    std::ofstream(root / "submission" / "prueba_main.c") << "int main(void) { return 0; }\n";
    grading::CommandLine line = lineOf("");
    EXPECT_EQ(run([&] { return grading::gradescopeCommand(line, root.string()); }), 0) << err;
    nlohmann::json results = nlohmann::json::parse(run::readFile((root / "results" / "results.json").string()));
    EXPECT_EQ(results["visibility"], "after_published");
    EXPECT_EQ(results["extra_data"]["needs_review"], true);
    std::string output = results["output"];
    EXPECT_NE(output.find("a.c, b.c; cuál se califica lo decide una persona"), std::string::npos) << output;
}

}  // namespace
