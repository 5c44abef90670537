// The grader's command line: its options over the defaults.
#include "grading/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, AnEmptyCacheKeepsNothingAndGivenOptionsOverrideTheDefaults) {
    grading::GradeOptions defaults;
    defaults.cacheDir = "/home/ta/.cache/asignarprev-grade";
    defaults.jobs = 8;
    grading::CommandLine line =
        grading::parseCommandLine({"mis entregas", "--cache", "", "-j", "2", "--ref", "5000"}, defaults);
    EXPECT_EQ(line.options.dir, "mis entregas");
    EXPECT_EQ(line.options.cacheDir, "");
    EXPECT_EQ(line.options.jobs, 2);
    EXPECT_EQ(line.options.refMs, 5000);
    EXPECT_FALSE(line.merge);
    EXPECT_EQ(grading::parseCommandLine({"e"}, defaults).options.cacheDir, defaults.cacheDir);
    grading::CommandLine merge =
        grading::parseCommandLine({"merge", "a.json", "b c.json", "--html", "r.html"}, defaults);
    EXPECT_TRUE(merge.merge);
    EXPECT_EQ(merge.inputs, (std::vector<std::string>{"a.json", "b c.json"}));
    EXPECT_EQ(merge.files.html, "r.html");
}

TEST(CommandLine, TheSimilarityThresholdsDefaultIsTheOneItsHelpNames) {
    grading::GradeOptions defaults;
    EXPECT_EQ(grading::parseCommandLine({"similitud", "clase"}, defaults).similarity.threshold,
              similarity::Params{}.threshold);
    EXPECT_NE(grading::parseCommandLine({"similitud", "--help"}, defaults).help.find("(por omisión 90)"),
              std::string::npos);
    EXPECT_EQ(grading::parseCommandLine({"similitud", "clase", "--umbral", "75"}, defaults).similarity.threshold, 0.75);
}

}  // namespace
