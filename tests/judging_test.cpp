// What make judge reads from the reference file, its status for each class
// and the names of its rounds.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "judging/judge_tool.h"
#include "judging/measurement.h"
#include "judging/verdict_status.h"

namespace {

struct ReferenceCase {
    const char *text;
    std::optional<int32_t> refMs;
};

class ReferenceTextTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceTextTest, TakesOnlyWhatTheJudgeWritesForAPositiveTime) {
    const ReferenceCase &c = GetParam();
    EXPECT_EQ(judging::parseReferenceText(c.text), c.refMs) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Texts, ReferenceTextTest,
                         ::testing::Values(ReferenceCase{"4356\n", 4356}, ReferenceCase{"1\n", 1},
                                           ReferenceCase{"2147483647\n", INT32_MAX}, ReferenceCase{"", std::nullopt},
                                           ReferenceCase{"\n", std::nullopt}, ReferenceCase{"12abc\n", std::nullopt},
                                           ReferenceCase{"12abc", std::nullopt}, ReferenceCase{"12", std::nullopt},
                                           ReferenceCase{"12\n\n", std::nullopt}, ReferenceCase{" 12\n", std::nullopt},
                                           ReferenceCase{"0\n", std::nullopt}, ReferenceCase{"012\n", std::nullopt},
                                           ReferenceCase{"-5\n", std::nullopt}, ReferenceCase{"+5\n", std::nullopt},
                                           ReferenceCase{"2147483648\n", std::nullopt},
                                           ReferenceCase{"99999999999\n", std::nullopt}));

struct StatusCase {
    const char *verdict;
    int status, signal;
    int expected;
};

class StatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusTest, OnlyCorrectaEndsWithZero) {
    const StatusCase &c = GetParam();
    EXPECT_EQ(judging::exitStatusOf(c.verdict, c.status, c.signal), c.expected) << c.verdict;
}

INSTANTIATE_TEST_SUITE_P(Classes, StatusTest,
                         ::testing::Values(StatusCase{"correcta", 0, 0, 0}, StatusCase{"demasiado_lenta", 1, 0, 1},
                                           StatusCase{"incorrecta", 1, 0, 1},
                                           StatusCase{"error_de_ejecucion", -1, 11, 139},
                                           StatusCase{"limite_excedido", -1, 9, judging::kLimitStatus},
                                           StatusCase{"sin_veredicto", 0, 0, judging::kNoVerdictStatus},
                                           StatusCase{"sin_veredicto", 1, 0, judging::kNoVerdictStatus},
                                           StatusCase{"sospechosa", 0, 0, judging::kSuspectStatus},
                                           StatusCase{"sospechosa", 1, 0, judging::kSuspectStatus}));

struct RoundsNameCase {
    int first, count;
    bool again;
    const char *name;
};

class RoundsNameTest : public ::testing::TestWithParam<RoundsNameCase> {};

TEST_P(RoundsNameTest, NumbersTheRoundsOfKRoundsAndNamesARoundRunAgain) {
    const RoundsNameCase &c = GetParam();
    EXPECT_EQ(judging::roundsName(c.first, c.count, c.again), c.name);
}

INSTANTIATE_TEST_SUITE_P(Batches, RoundsNameTest,
                         ::testing::Values(RoundsNameCase{1, 1, false, "Medicion 1 de 3"},
                                           RoundsNameCase{1, 3, false, "Medicion 1 a 3 de 3"},
                                           RoundsNameCase{2, 2, false, "Medicion 2 a 3 de 3"},
                                           RoundsNameCase{3, 1, false, "Medicion 3 de 3"},
                                           RoundsNameCase{2, 1, true, "Medicion repetida"}));

}  // namespace
