// What names a grading: the grader's rules, the build and the listing of
// its folder, the same on every machine.
#include "grading/grading_id.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grading/submissions.h"
#include "verdicts/classify.h"

namespace {

TEST(Identity, StableHashIsFnv1aSoThatEveryHostNamesAGradingAlike) {
    EXPECT_EQ(grading::stableHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(grading::stableHash("a"), 0xaf63dc4c8601ec8cull);
}

TEST(Identity, GradingBuildHoldsTheJudgesBuildAndTheRules) {
    std::string rules = grading::graderRules();
    EXPECT_NE(rules.find(std::to_string(verdicts::kSuspectSlackMs) + " ms"), std::string::npos) << rules;
    EXPECT_NE(rules.find("versión " + std::to_string(grading::kGraderVersion)), std::string::npos) << rules;
    EXPECT_EQ(grading::gradingBuild("j").rfind("j-", 0), 0u);
    EXPECT_NE(grading::gradingBuild("j"), grading::gradingBuild("k"));
}

TEST(Identity, ListingTellsFoldersApart) {
    std::vector<grading::Submission> one = {{"a.c", "a.c", {}}, {"b", "b/s.c", {}}};
    std::vector<grading::Submission> other = one;
    other[1].file = "b/t.c";
    EXPECT_EQ(grading::listingHash(one), grading::listingHash(one));
    EXPECT_NE(grading::listingHash(one), grading::listingHash(other));
    EXPECT_NE(grading::listingHash(one), grading::listingHash({one[0]}));
}

}  // namespace
