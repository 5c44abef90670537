// What make judge reads from the reference file, its status for each class
// and the names of its rounds.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "judging/judge_tool.h"
#include "judging/measurement.h"
#include "verdicts/classes.h"

namespace {

// The whole content of a reference file and the milliseconds it stands for, or nullopt when the
// text must be refused.
struct ReferenceCase {
    const char *text;
    std::optional<int32_t> refMs;
};

class ReferenceTextTest : public ::testing::TestWithParam<ReferenceCase> {};

// Compares optionals, so a refused text must give nullopt and not a zero or a partly read number.
TEST_P(ReferenceTextTest, TakesOnlyWhatTheJudgeWritesForAPositiveTime) {
    const ReferenceCase &c = GetParam();
    EXPECT_EQ(judging::parseReferenceText(c.text), c.refMs) << '"' << c.text << '"';
}

// An accepted text is digits without sign, space or leading zero, then exactly one newline. The
// range ends at the int32_t maximum: 2147483647 is read and 2147483648 is refused, as is
// 99999999999, which must not wrap round to a smaller number.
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

// How a judge's run ended and the exit status that its class must turn into. In the rows for a run
// ended by a signal, status is -1 and signal is its number.
struct StatusCase {
    verdicts::Verdict verdict;
    int status, signal;
    int expected;
};

class StatusTest : public ::testing::TestWithParam<StatusCase> {};

// Prints the name of the class on failure, because several rows share a class or a status.
TEST_P(StatusTest, OnlyCorrectaEndsWithZero) {
    const StatusCase &c = GetParam();
    EXPECT_EQ(verdicts::exitStatusOf(c.verdict, c.status, c.signal), c.expected) << verdicts::verdictName(c.verdict);
}

INSTANTIATE_TEST_SUITE_P(Classes, StatusTest,
                         ::testing::Values(StatusCase{verdicts::Verdict::kCorrecta, 0, 0, 0},
                                           StatusCase{verdicts::Verdict::kDemasiadoLenta, 1, 0, 1},
                                           StatusCase{verdicts::Verdict::kIncorrecta, 1, 0, 1},
                                           StatusCase{verdicts::Verdict::kErrorDeEjecucion, -1, 11, 139},
                                           StatusCase{verdicts::Verdict::kLimiteExcedido, -1, 9, 3},
                                           StatusCase{verdicts::Verdict::kSinVeredicto, 0, 0, 4},
                                           StatusCase{verdicts::Verdict::kSinVeredicto, 1, 0, 4},
                                           StatusCase{verdicts::Verdict::kSospechosa, 0, 0, 5},
                                           StatusCase{verdicts::Verdict::kSospechosa, 1, 0, 5},
                                           StatusCase{verdicts::Verdict::kErrorDeMemoria, 1, 0, 6},
                                           StatusCase{verdicts::Verdict::kNoCompila, 1, 0, 1},
                                           StatusCase{verdicts::Verdict::kSinSolucion, 2, 0, 2}));

// A batch of count rounds that starts at round first, counted from 1; again marks a round that is
// repeated.
struct RoundsNameCase {
    int first, count;
    bool again;
    const char *name;
};

class RoundsNameTest : public ::testing::TestWithParam<RoundsNameCase> {};

// The wording depends on count and again, so the rows cover a single round, a range and a
// repetition.
TEST_P(RoundsNameTest, NumbersTheRoundsOfKRoundsAndNamesARoundRunAgain) {
    const RoundsNameCase &c = GetParam();
    EXPECT_EQ(judging::roundsName(c.first, c.count, c.again), c.name);
}

// The last round of a batch is first + count - 1: from 2 with 2 rounds it is 3, hence "2 a 3". A
// batch of one names a single number, and a repeated round carries no number at all, whatever
// first says.
INSTANTIATE_TEST_SUITE_P(Batches, RoundsNameTest,
                         ::testing::Values(RoundsNameCase{1, 1, false, "Medicion 1 de 3"},
                                           RoundsNameCase{1, 3, false, "Medicion 1 a 3 de 3"},
                                           RoundsNameCase{2, 2, false, "Medicion 2 a 3 de 3"},
                                           RoundsNameCase{3, 1, false, "Medicion 3 de 3"},
                                           RoundsNameCase{2, 1, true, "Medicion repetida"}));

// A symbol's name comes from the submitted file: what make judge prints of
// it reaches the terminal escaped, the reason as it is.
TEST(Findings, WarningAndVerdictLinesShowTheSubmissionsNamesEscaped) {
    std::vector<verdicts::Finding> findings = {{"__asan_\x1b[2J\x1b]0;x\x07\\", "se esconde"}, {"_exit", "termina"}};
    EXPECT_EQ(judging::warningLines(findings),
              (std::vector<std::string>{"Advertencia: __asan_\\x1b[2J\\x1b]0;x\\x07\\\\: se esconde",
                                        "Advertencia: _exit: termina"}));
    verdicts::Outcome outcome;
    verdicts::flagFindings(outcome, findings);
    EXPECT_EQ(judging::shownVerdictLine(outcome),
              "Veredicto sospechosa: lo que la solucion llama o define: __asan_\\x1b[2J\\x1b]0;x\\x07\\\\ "
              "(se esconde), _exit (termina)");
}

// The solution's own output, apart from the judge's: headed, counted,
// escaped and cut.
TEST(OwnOutput, ShownUnderAHeadingEscapedAndCut) {
    EXPECT_TRUE(judging::ownOutputLines("", "su salida estandar").empty());
    std::vector<std::string> one = judging::ownOutputLines("probando...\x1b[2J", "su salida estandar");
    ASSERT_EQ(one.size(), 2U);
    EXPECT_EQ(one[0], "Salida propia de la solucion en su salida estandar (1 linea, no del juez):");
    EXPECT_EQ(one[1], "  | probando...\\x1b[2J");
    std::string many;
    for (int i = 0; i < 25; ++i) many += "linea " + std::to_string(i) + "\n";
    std::vector<std::string> cut = judging::ownOutputLines(many, "su salida de error");
    ASSERT_EQ(cut.size(), judging::kOwnLinesShown + 2);
    EXPECT_EQ(cut[0], "Salida propia de la solucion en su salida de error (25 lineas, no del juez):");
    EXPECT_EQ(cut.back(), "  | ... (5 mas)");
}

// A copy's path holds the submission's file name: escaped, the system's
// reason as it is.
TEST(SystemError, NamesThePathEscaped) {
    EXPECT_EQ(judging::systemErrorLine("/tmp/x/solucion/a\x1b[2J.c", ENOSPC),
              std::string("/tmp/x/solucion/a\\x1b[2J.c: ") + std::strerror(ENOSPC));
}

}  // namespace
