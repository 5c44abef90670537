// The checker's copy of what a call left, read here from this very process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "checker/mirror.h"
#include "harness/checks.h"
#include "tree/tree.h"

namespace {

uint64_t addressOf(const void *at) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(at)); }

// Returns whether copy has original's shape and labels.
bool sameShape(const Node *copy, const Node *original) {
    if (copy == nullptr || original == nullptr) return copy == original;
    return copy->x == original->x && sameShape(copy->left, original->left) && sameShape(copy->right, original->right);
}

TEST(Mirror, CopiesALinkedTreeBehindItsSentinelWithEveryNodeOnce) {
    Node *t = tree::buildBalanced(1, 100);
    Node sentinel;
    Node *last = harness::linkBehind(t, sentinel);
    checker::RemoteMemory memory(getpid());
    checker::Mirror mirror(memory, addressOf(t), 100);
    Node *copySentinel = mirror.node(addressOf(&sentinel), 0);
    Node *copyLast = mirror.node(addressOf(last), 1);
    EXPECT_TRUE(memory.permitted());
    EXPECT_TRUE(sameShape(mirror.root(), t));
    ASSERT_NE(copySentinel->next, nullptr);
    EXPECT_EQ(copySentinel->next->x, 1);
    EXPECT_EQ(copySentinel->next->prev, copySentinel);
    int count = 0;
    for (const Node *at = copySentinel->next; at != nullptr; at = at->next) {
        EXPECT_EQ(at->x, ++count);
        if (at->next == nullptr) {
            EXPECT_EQ(at, copyLast);
        }
    }
    EXPECT_EQ(count, 100);
    tree::freeTree(t);
}

TEST(Mirror, ALinkThatCannotBeReadIsANodeOfLabelZeroPointingAtItself) {
    Node *t = tree::newNode(5, nullptr, nullptr);
    t->prev = reinterpret_cast<Node *>(uintptr_t{16});
    t->next = nullptr;
    checker::RemoteMemory memory(getpid());
    checker::Mirror mirror(memory, addressOf(t), 1);
    ASSERT_NE(mirror.root()->prev, nullptr);
    EXPECT_EQ(mirror.root()->prev->x, 0);
    EXPECT_EQ(mirror.root()->prev->prev, mirror.root()->prev);
    EXPECT_EQ(mirror.root()->next, nullptr);
    tree::freeTree(t);
}

TEST(Mirror, AChildLinkBackToTheTreeOrPastItsCountEndsInALeaf) {
    Node *t = tree::buildLeftChain(1, 5);
    Node *bottom = t;
    while (bottom->left != nullptr) bottom = bottom->left;
    bottom->left = t;  // a loop through the children
    checker::RemoteMemory memory(getpid());
    checker::Mirror whole(memory, addressOf(t), 5);
    const Node *copy = whole.root();
    for (int level = 0; level < 5; ++level) copy = copy->left;
    EXPECT_EQ(copy->x, 5);
    EXPECT_EQ(copy->left, nullptr);
    checker::Mirror cut(memory, addressOf(t), 3);
    EXPECT_EQ(cut.root()->left->left->left->x, 2);
    EXPECT_EQ(cut.root()->left->left->left->left, nullptr);
    bottom->left = nullptr;
    tree::freeTree(t);
}

TEST(RemoteMemory, ReadsARecordAcrossAPageBoundary) {
    auto *pages = static_cast<char *>(std::aligned_alloc(4096, 2 * 4096));
    Node record = {42, nullptr, nullptr, nullptr, nullptr};
    std::memcpy(pages + 4096 - 16, &record, sizeof record);
    checker::RemoteMemory memory(getpid());
    Node read{};
    ASSERT_TRUE(memory.read(addressOf(pages + 4096 - 16), &read, sizeof read));
    EXPECT_EQ(read.x, 42);
    EXPECT_FALSE(memory.read(16, &read, sizeof read));
    std::free(pages);
}

}  // namespace
