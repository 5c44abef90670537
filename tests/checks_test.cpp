// The checks: silent when they pass, one exact line and status 1 when not.
#include "harness/checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tree/tree.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::StrEq;

const char kOneNull[] = "No son el mismo arbol.  Uno es NULL, el otro no\n";

Node *leaf(int32_t x) { return tree::newNode(x, nullptr, nullptr); }

// Two small trees that the comparison cases vary.
class CompareTreesTest : public ::testing::Test {
  protected:
    // Each EXPECT_EXIT statement runs in a child process, so an exit there leaves both trees of
    // this process to be freed here.
    void TearDown() override {
        tree::freeTree(a);
        tree::freeTree(b);
    }
    // Both trees are 2 with children 1 and 4, and 3 at the left of 4. They share no node, so a
    // test can change one and leave the other as it was.
    Node *a = tree::newNode(2, leaf(1), tree::newNode(4, leaf(3), nullptr));
    Node *b = tree::newNode(2, leaf(1), tree::newNode(4, leaf(3), nullptr));
};

TEST_F(CompareTreesTest, EqualTreesAndTwoEmptyTreesPass) {
    harness::compareTrees(a, b);
    harness::compareTrees(nullptr, nullptr);
}

// The missing side has no label to print, so the line gives the label of the side that is there,
// here the root's 2.
TEST_F(CompareTreesTest, MissingNodeOnEitherSideNamesTheOtherLabel) {
    EXPECT_EXIT(harness::compareTrees(nullptr, b), ExitedWithCode(1),
                StrEq("Arboles distintos: a es NULL, b tiene etiqueta 2\n"));
    EXPECT_EXIT(harness::compareTrees(a, nullptr), ExitedWithCode(1),
                StrEq("Arboles distintos: b es NULL, a tiene etiqueta 2\n"));
}

TEST_F(CompareTreesTest, DetachedDeepChildIsFound) {
    Node *three = a->right->left;
    a->right->left = nullptr;
    EXPECT_EXIT(harness::compareTrees(a, b), ExitedWithCode(1),
                StrEq("Arboles distintos: a es NULL, b tiene etiqueta 3\n"));
    // Links node 3 back, or TearDown could not reach it from a to free it.
    a->right->left = three;
}

TEST_F(CompareTreesTest, FirstLabelDifferenceInPreOrderIsReportedFirstOperandFirst) {
    // Pre-order visits 2, 1, 4, 3, so the changed 4 is met before the changed 3: the line must say
    // 8 != 4 and not mention 9.
    a->right->x = 8;
    a->right->left->x = 9;
    EXPECT_EXIT(harness::compareTrees(a, b), ExitedWithCode(1), StrEq("Etiquetas de arboles son distintas: 8 != 4\n"));
}

TEST(CheckSameNode, SameLinkPassesBothNullIncluded) {
    Node node{1, nullptr, nullptr, nullptr, nullptr};
    harness::checkSameNode(&node, &node);
    harness::checkSameNode(nullptr, nullptr);
}

TEST(CheckSameNode, NodeAgainstNullFailsInEitherOrder) {
    Node node{1, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EXIT(harness::checkSameNode(&node, nullptr), ExitedWithCode(1), StrEq(kOneNull));
    EXPECT_EXIT(harness::checkSameNode(nullptr, &node), ExitedWithCode(1), StrEq(kOneNull));
}

// Identity is what counts: twin carries the same label 3 as found, and still fails because its
// address differs.
TEST(CheckSameNode, DistinctNodesFailEvenWithEqualLabels) {
    Node found{3, nullptr, nullptr, nullptr, nullptr};
    Node expected{7, nullptr, nullptr, nullptr, nullptr};
    Node twin{3, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EXIT(harness::checkSameNode(&found, &expected), ExitedWithCode(1),
                StrEq("No son el mismo arbol.  Etiquetas son 3 7\n"));
    EXPECT_EXIT(harness::checkSameNode(&found, &twin), ExitedWithCode(1),
                StrEq("No son el mismo arbol.  Etiquetas son 3 3\n"));
}

TEST(RequireNode, ReturnsANodeAndFailsOnNull) {
    Node node{1, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(harness::requireNode(&node), &node);
    EXPECT_EXIT(harness::requireNode(nullptr), ExitedWithCode(1), StrEq(kOneNull));
}

// A tree of three nodes linked behind a sentinel, as the size sweep links it.
class CheckLinksTest : public ::testing::Test {
  protected:
    // Linking starts with pv at the sentinel, so the first node in order gets a real prev, and the
    // sentinel's next comes to point at that node.
    void SetUp() override {
        Node *pv = &sentinel;
        asignarPrev(t, &pv);
    }
    void TearDown() override { tree::freeTree(t); }
    // A member, not a local of SetUp, because the first node's prev goes on pointing at it during
    // the test. It is no part of t, so freeTree does not reach it.
    Node sentinel{0, nullptr, nullptr, nullptr, nullptr};
    Node *t = tree::buildBalanced(1, 3);
};

TEST_F(CheckLinksTest, CorrectListPasses) { harness::checkLinks(t); }

// The check goes from a node to its prev and back by next. Node 2's prev is node 1, whose next now
// gives 3, hence the found label 3 before the expected 2.
TEST_F(CheckLinksTest, NextOfAPrevPointingElsewhereNamesBothLabels) {
    t->left->next = t->right;
    EXPECT_EXIT(harness::checkLinks(t), ExitedWithCode(1), StrEq("No son el mismo arbol.  Etiquetas son 3 2\n"));
}

// Following the null prev would end the child by a signal, which ExitedWithCode(1) does not
// accept.
TEST_F(CheckLinksTest, NullPrevFailsWithoutBeingFollowed) {
    t->right->prev = nullptr;
    EXPECT_EXIT(harness::checkLinks(t), ExitedWithCode(1), StrEq(kOneNull));
}

TEST_F(CheckLinksTest, NullNextOfTheSentinelFailsAtTheFirstNode) {
    sentinel.next = nullptr;
    EXPECT_EXIT(harness::checkLinks(t), ExitedWithCode(1), StrEq(kOneNull));
}

// The arguments are the value obtained and then the one expected, but the message names them the
// other way round: 99 and 100 give "debio ser 100, no 99".
TEST(CheckValue, EqualValuesPassAndADifferenceNamesTheExpectedFirst) {
    harness::checkValue(100, 100);
    EXPECT_EXIT(harness::checkValue(99, 100), ExitedWithCode(1), StrEq("El valor retornado debio ser 100, no 99\n"));
}

}  // namespace
