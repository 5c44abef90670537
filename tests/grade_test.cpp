// The folder's grading: each submission in exactly one share, the same on
// every machine.
#include "grading/grade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Shards, EverySubmissionFallsInExactlyOneShard) {
    for (const char *name : {"a.c", "alumno/entrega", "mi solucion.c", ""}) {
        int shards = 0;
        for (int i = 1; i <= 3; ++i) shards += grading::inShard(name, i, 3) ? 1 : 0;
        EXPECT_EQ(shards, 1) << name;
        EXPECT_TRUE(grading::inShard(name, 1, 1));
    }
}

TEST(Shards, ShareHashIsSha256SoThatEveryHostSplitsTheFolderAlike) {
    EXPECT_EQ(grading::shareHash(""), 0xe3b0c44298fc1c14ull);
    EXPECT_EQ(grading::shareHash("abc"), 0xba7816bf8f01cfeaull);
}

// Moodle's names under blind marking, the participant's id twice: names
// that differ only in a few digits, which a hash modulo a power of two
// that reads only the low bits of each byte put in one share.
class BlindMarkingNames : public ::testing::TestWithParam<int> {};

TEST_P(BlindMarkingNames, SplitEvenlyIntoEveryCountOfShares) {
    const int count = GetParam(), names = 1000;
    std::vector<int> held(static_cast<size_t>(count));
    for (int id = 1000000; id < 1000000 + names; ++id) {
        std::string name = "Participant " + std::to_string(id) + "_" + std::to_string(id) + "_assignsubmission_file_";
        for (int share = 1; share <= count; ++share)
            held[static_cast<size_t>(share - 1)] += grading::inShard(name, share, count);
    }
    int total = 0;
    for (int share = 0; share < count; ++share) {
        total += held[static_cast<size_t>(share)];
        // Within a fifth of an even share: about five standard deviations.
        EXPECT_NEAR(held[static_cast<size_t>(share)], names / count, names / count / 5) << "share " << share + 1;
    }
    EXPECT_EQ(total, names);
}

INSTANTIATE_TEST_SUITE_P(Shards, BlindMarkingNames, ::testing::Values(2, 3, 4, 5));

}  // namespace
