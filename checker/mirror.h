// What one call left in the judge's memory, read from outside its process:
// the process's pages as they stand (RemoteMemory), and a tree and the
// nodes its links reach copied into local nodes (Mirror), on which the
// judge's own checks then run.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "tree/asignar_prev.h"

namespace checker {

/*
 * Another process's memory, read from outside through process_vm_readv, one
 * look at a time: within a look, a page read once is not read again and a
 * page that cannot be read stays unreadable, so that every read of the look
 * sees the same bytes. Pages come in runs: a page not yet read is read with
 * those after it, up to the look's window or the next run already read (the
 * kernel stops at the first page that cannot be read), until the look has
 * read its window's worth; from then on one page at a time, so that a tree
 * scattered over a large heap costs no more than its own pages. A look is
 * good for one call's pause only: the process changes its memory once it
 * runs again.
 */
class RemoteMemory {
  public:
    explicit RemoteMemory(pid_t pid) : pid_(pid) {}

    // Starts a new look, of about span bytes (a tree's nodes lie close
    // together, unless the heap has scattered them), which sizes the
    // window; 0 reads one page at a time. Forgets the pages read, and
    // keeps the memory they were read into for the next look.
    void look(size_t span);

    // Copies size bytes at address into to; returns false (to left as it
    // was) when any of them cannot be read.
    bool read(uint64_t address, void *to, size_t size);

    // Returns whether no read has failed yet for want of a right to read
    // (as opposed to an address that is not mapped).
    bool permitted() const { return permitted_; }

  private:
    static constexpr uint64_t kPage = 4096;
    // The largest window (1 MiB, more than a tree of 10,000 nodes spreads
    // over when its heap is not scattered).
    static constexpr uint64_t kMostPages = 256;
    // Pages first to first + count - 1, read at once into the store from
    // its page at.
    struct Run {
        uint64_t first, count, at;
    };
    // Returns the page that holds address, or null when it cannot be read;
    // good until the next call.
    const char *page(uint64_t address);

    pid_t pid_;
    uint64_t window_ = 1;  // the most pages one read asks for
    bool permitted_ = true;
    std::vector<Run> runs_;             // disjoint, in the order of their pages
    std::vector<uint64_t> unreadable_;  // page numbers, in order
    size_t lastRun_ = 0;                // where the last page was found
    uint64_t readPages_ = 0;            // what this look has read, in pages
    std::unique_ptr<char[]> store_;     // every page this look read, run after run
    uint64_t storePages_ = 0;           // its size, in pages
};

/*
 * A tree of the process and what its links reach, as local nodes.
 * Invariants: every remote address stands for one local node (so identity
 * is kept: two links to one node are one link here); the nodes reached
 * from the root through left and right, the first treeNodes of them in
 * pre-order, form a tree (a link to a node met before, or beyond the first
 * treeNodes, leads to a leaf of its own label); every other node (a node
 * that a prev or next reaches, the sentinel, the predecessor variable's)
 * has null children and its prev and next read two links deep from a node
 * of the tree, beyond which they point at the node itself; a node that
 * cannot be read has the label 0. So the judge's checks, which follow no
 * deeper, run on it as on the process's own memory, and end.
 */
class Mirror {
  public:
    // Reads the tree at root (0 for none) of at most treeNodes nodes.
    Mirror(RemoteMemory &memory, uint64_t root, int32_t treeNodes);

    Node *root() const { return root_; }

    // Returns the local node of a link read from the process (null for 0),
    // reading it first when it is none of the tree's; depth is how many
    // links away from a node of the tree it is.
    Node *node(uint64_t address, int depth);

  private:
    Node *make();
    Node *leafOf(uint64_t address);
    bool readRecord(uint64_t address, Node &record);

    // Returns where address's local node is kept, or the empty slot for it
    // (open addressing: the table is kept under half full).
    std::pair<uint64_t, Node *> &slotOf(uint64_t address);

    RemoteMemory &memory_;
    std::deque<Node> nodes_;
    std::vector<std::pair<uint64_t, Node *>> byAddress_;  // 0: an empty slot
    size_t known_ = 0;
    Node *root_ = nullptr;
};

// What linkedAsBuilt keeps from one check to the next, so that a check
// allocates nothing once the largest tree has been checked.
struct ListScratch {
    std::vector<uint64_t> at;                             // the address of each label
    std::vector<std::pair<const Node *, uint64_t>> walk;  // the nodes still to read
};

// Returns whether the tree at root, read from memory, has built's shape and
// labels (1 to n in in-order, n at least 1) and is linked behind the
// sentinel at sentinel exactly as a right solution links it: each node's
// prev the node before it (the sentinel before the first), its next the
// node after it (null after the last), the sentinel's next the first node,
// and last the last node. Such a tree passes compareTrees and checkList on
// its Mirror read from the same look, since every link that those follow
// is one of these and no address stands for two nodes (their labels
// differ); any other tree, or a read that fails, returns false, and only
// the Mirror can then say what the judge's checks make of it.
bool linkedAsBuilt(RemoteMemory &memory, const Node *built, int32_t n, uint64_t root, uint64_t sentinel, uint64_t last,
                   ListScratch &scratch);

}  // namespace checker
