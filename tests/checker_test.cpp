// The checker's copy of what a call left, read here from this very process.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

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
    memory.look(0);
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
    memory.look(0);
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
    memory.look(0);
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
    memory.look(0);
    Node read{};
    ASSERT_TRUE(memory.read(addressOf(pages + 4096 - 16), &read, sizeof read));
    EXPECT_EQ(read.x, 42);
    EXPECT_FALSE(memory.read(16, &read, sizeof read));
    std::free(pages);
}

TEST(RemoteMemory, EveryReadOfOneLookSeesTheSameBytesAndANewLookReadsAgain) {
    Node *t = tree::buildRightChain(1, 3);
    checker::RemoteMemory memory(getpid());
    memory.look(3 * sizeof(Node));
    Node read{};
    ASSERT_TRUE(memory.read(addressOf(t->right), &read, sizeof read));
    t->right->x = 20;
    ASSERT_TRUE(memory.read(addressOf(t->right), &read, sizeof read));
    EXPECT_EQ(read.x, 2);
    memory.look(3 * sizeof(Node));
    ASSERT_TRUE(memory.read(addressOf(t->right), &read, sizeof read));
    EXPECT_EQ(read.x, 20);
    tree::freeTree(t);
}

TEST(RemoteMemory, APageThatCannotBeReadLeavesThePagesAroundItReadable) {
    long page = sysconf(_SC_PAGESIZE);
    auto *pages =
        static_cast<char *>(mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    pages[0] = 1;
    pages[2 * page] = 3;
    ASSERT_EQ(munmap(pages + page, page), 0);
    checker::RemoteMemory memory(getpid());
    memory.look(3 * page);
    char byte = 0;
    ASSERT_TRUE(memory.read(addressOf(pages), &byte, 1));
    EXPECT_EQ(byte, 1);
    EXPECT_FALSE(memory.read(addressOf(pages + page), &byte, 1));
    ASSERT_TRUE(memory.read(addressOf(pages + 2 * page), &byte, 1));
    EXPECT_EQ(byte, 3);
    EXPECT_TRUE(memory.permitted());
    munmap(pages, page);
    munmap(pages + 2 * page, page);
}

// A tree linked behind its sentinel, as a right solution leaves it, then
// changed by a case's fault.
struct LinkedTree {
    int shape;
    int32_t n;
    Node *root = nullptr;
    Node sentinel{};
    Node *last = nullptr;
    Node spare{};  // a node outside the tree for a fault to point at

    std::vector<Node *> nodes;  // in in-order, freed whatever a fault did

    LinkedTree(int shape, int32_t n) : shape(shape), n(n), root(tree::buildShape(shape, n)) {
        last = harness::linkBehind(root, sentinel);
        for (Node *at = sentinel.next; at != nullptr; at = at->next) nodes.push_back(at);
    }
    ~LinkedTree() {
        for (Node *node : nodes) std::free(node);
    }
    LinkedTree(const LinkedTree &) = delete;
    LinkedTree &operator=(const LinkedTree &) = delete;

    // Returns the node of label x (1 to n).
    Node *labelled(int32_t x) { return nodes[static_cast<size_t>(x - 1)]; }
    bool check() {
        Node *built = tree::buildShape(shape, n);
        checker::RemoteMemory memory(getpid());
        memory.look(static_cast<size_t>(n) * sizeof(Node));
        checker::ListScratch scratch;
        bool linked =
            checker::linkedAsBuilt(memory, built, n, addressOf(root), addressOf(&sentinel), addressOf(last), scratch);
        tree::freeTree(built);
        return linked;
    }
    // Runs the judge's checks on the tree's Mirror, as the checker does
    // when linkedAsBuilt fails: a failed check ends the test's process.
    void judge() {
        Node *built = tree::buildShape(shape, n);
        checker::RemoteMemory memory(getpid());
        memory.look(static_cast<size_t>(n) * sizeof(Node));
        checker::Mirror mirror(memory, addressOf(root), n);
        Node *copySentinel = mirror.node(addressOf(&sentinel), 0);
        Node *copyLast = mirror.node(addressOf(last), 1);
        harness::compareTrees(mirror.root(), built);
        harness::checkList(mirror.root(), n, *harness::requireNode(copySentinel), copyLast);
        tree::freeTree(built);
    }
};

TEST(LinkedAsBuilt, EveryShapeAndSizeLinkedRightPassesAsTheJudgesChecksPassItsMirror) {
    for (int shape = 0; shape < tree::kShapeCount; ++shape) {
        for (int32_t n : {1, 2, 3, 7, 100, 1000}) {
            LinkedTree linked(shape, n);
            EXPECT_TRUE(linked.check()) << "shape " << shape << ", " << n << " nodes";
            linked.judge();
        }
    }
}

TEST(LinkedAsBuilt, AListThatOnlyTheJudgesChecksPassIsLeftToThem) {
    // The first node's prev is a node outside the tree whose next is the
    // first: checkLinks follows no further, so the judge passes it.
    for (int shape = 0; shape < tree::kShapeCount; ++shape) {
        LinkedTree linked(shape, 7);
        linked.spare.next = linked.labelled(4);
        linked.labelled(4)->prev = &linked.spare;
        EXPECT_FALSE(linked.check());
        linked.judge();
    }
}

// One fault done to a linked tree of 7 nodes; every one fails the quick
// check, so that the judge's own checks say what they make of it.
struct Fault {
    const char *name;
    std::function<void(LinkedTree &)> apply;
};

class LinkedAsBuiltFault : public testing::TestWithParam<Fault> {};

TEST_P(LinkedAsBuiltFault, SendsTheTreeToTheJudgesChecks) {
    for (int shape = 0; shape < tree::kShapeCount; ++shape) {
        LinkedTree linked(shape, 7);
        GetParam().apply(linked);
        EXPECT_FALSE(linked.check()) << "shape " << shape;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LinkedAsBuiltFault,
    testing::Values(Fault{"prev_null", [](LinkedTree &t) { t.labelled(4)->prev = nullptr; }},
                    Fault{"prev_self", [](LinkedTree &t) { t.labelled(4)->prev = t.labelled(4); }},
                    Fault{"prev_two_back", [](LinkedTree &t) { t.labelled(4)->prev = t.labelled(2); }},
                    Fault{"next_skips", [](LinkedTree &t) { t.labelled(3)->next = t.labelled(5); }},
                    Fault{"last_next_not_null", [](LinkedTree &t) { t.labelled(7)->next = t.labelled(1); }},
                    Fault{"first_prev_null", [](LinkedTree &t) { t.labelled(1)->prev = nullptr; }},
                    Fault{"sentinel_next_second", [](LinkedTree &t) { t.sentinel.next = t.labelled(2); }},
                    Fault{"last_variable_wrong", [](LinkedTree &t) { t.last = t.labelled(6); }},
                    Fault{"last_variable_null", [](LinkedTree &t) { t.last = nullptr; }},
                    Fault{"label_changed", [](LinkedTree &t) { t.labelled(5)->x = 50; }},
                    Fault{"labels_swapped",
                          [](LinkedTree &t) {
                              Node *a = t.labelled(2), *b = t.labelled(3);
                              std::swap(a->x, b->x);
                          }},
                    Fault{"child_added", [](LinkedTree &t) { t.labelled(7)->right = &t.spare; }},
                    Fault{"child_removed",
                          [](LinkedTree &t) {
                              // Every shape of 7 has a leaf below a node: cut it off.
                              for (int32_t x = 1; x <= 7; ++x) {
                                  Node *at = t.labelled(x);
                                  if (at->left != nullptr) {
                                      at->left = nullptr;
                                      return;
                                  }
                                  if (at->right != nullptr) {
                                      at->right = nullptr;
                                      return;
                                  }
                              }
                          }},
                    Fault{"child_shared",
                          [](LinkedTree &t) {
                              // A link back to a node met before: two places, one node.
                              for (int32_t x = 1; x <= 7; ++x) {
                                  Node *at = t.labelled(x);
                                  if (at->left != nullptr && at->left->left == nullptr && at->left->right == nullptr) {
                                      at->left = at;
                                      return;
                                  }
                                  if (at->right != nullptr && at->right->left == nullptr &&
                                      at->right->right == nullptr) {
                                      at->right = at;
                                      return;
                                  }
                              }
                          }},
                    Fault{"root_unreadable", [](LinkedTree &t) { t.root = reinterpret_cast<Node *>(uintptr_t{16}); }},
                    Fault{"sentinel_unreadable",
                          [](LinkedTree &t) {
                              t.labelled(1)->prev = reinterpret_cast<Node *>(uintptr_t{16});
                              t.sentinel.next = nullptr;
                          }}),
    [](const testing::TestParamInfo<Fault> &info) { return std::string(info.param.name); });

}  // namespace
