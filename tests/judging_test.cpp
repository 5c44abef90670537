// What make judge reads from the reference file and from a judge's output,
// and the times it bases its verdict on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "measurement.h"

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

INSTANTIATE_TEST_SUITE_P(
    Texts, ReferenceTextTest,
    ::testing::Values(ReferenceCase{"4356\n", 4356}, ReferenceCase{"1\n", 1},
                      ReferenceCase{"2147483647\n", INT32_MAX}, ReferenceCase{"", std::nullopt},
                      ReferenceCase{"\n", std::nullopt}, ReferenceCase{"12abc\n", std::nullopt},
                      ReferenceCase{"12abc", std::nullopt}, ReferenceCase{"12", std::nullopt},
                      ReferenceCase{"12\n\n", std::nullopt}, ReferenceCase{" 12\n", std::nullopt},
                      ReferenceCase{"0\n", std::nullopt}, ReferenceCase{"012\n", std::nullopt},
                      ReferenceCase{"-5\n", std::nullopt}, ReferenceCase{"+5\n", std::nullopt},
                      ReferenceCase{"2147483648\n", std::nullopt},
                      ReferenceCase{"99999999999\n", std::nullopt}));

const char kHeader[] =
    "Caso abb del enunciado\n\n==================================\nBenchmark de asignarPrev\n"
    "==================================\n\n";

TEST(JudgeOutput, ReadsTheTimeLineAndCutsBeforeIt) {
    std::string out = std::string(kHeader) +
                      "Tiempo = 4356 milisegundos\nTiempo de referencia = 9000 milisegundos\n";
    EXPECT_EQ(judging::parseTimeMs(out), 4356);
    EXPECT_FALSE(judging::wasStopped(out));
    EXPECT_EQ(judging::beforeBenchmarkResult(out), kHeader);
}

TEST(JudgeOutput, AStoppedRunIsCutBeforeItsStopLine) {
    std::string out = std::string(kHeader) +
                      "Benchmark detenido tras los arboles de 17 nodos: ...\nTiempo = 20 milisegundos\n";
    EXPECT_EQ(judging::parseTimeMs(out), 20);
    EXPECT_TRUE(judging::wasStopped(out));
    EXPECT_EQ(judging::beforeBenchmarkResult(out), kHeader);
}

TEST(JudgeOutput, NoTimeLineIsZeroAndKeepsEverything) {
    EXPECT_EQ(judging::parseTimeMs(kHeader), 0);
    EXPECT_EQ(judging::beforeBenchmarkResult(kHeader), kHeader);
}

TEST(LeastOfEach, TakesEachSidesLeastTimeFromAnyRound) {
    judging::Round least = judging::leastOfEach({{5200, 5600}, {4900, 6100}, {5300, 5500}});
    EXPECT_EQ(least.refMs, 4900);
    EXPECT_EQ(least.solutionMs, 5500);
}

}  // namespace
