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
#include <unordered_map>
#include <vector>

#include "tree/asignar_prev.h"

namespace checker {

/*
 * Another process's memory, read page by page through process_vm_readv
 * and kept for one look: a page read once is not read again, and a page
 * that cannot be read stays unreadable. Good for one call's pause only:
 * the process changes its memory once it runs again.
 */
class RemoteMemory {
  public:
    explicit RemoteMemory(pid_t pid) : pid_(pid) {}

    // Copies size bytes at address into to; returns false (to left as it
    // was) when any of them cannot be read.
    bool read(uint64_t address, void *to, size_t size);

    // Returns whether no read has failed yet for want of a right to read
    // (as opposed to an address that is not mapped).
    bool permitted() const { return permitted_; }

  private:
    static constexpr uint64_t kPage = 4096;
    // Returns the page that holds address, or null when it cannot be read.
    const char *page(uint64_t address);

    pid_t pid_;
    bool permitted_ = true;
    std::unordered_map<uint64_t, const char *> pages_;  // page number -> its bytes, or null
    std::vector<std::unique_ptr<char[]>> reads_;        // what each read brought
    uint64_t lastNumber_ = UINT64_MAX;
    const char *lastPage_ = nullptr;
    uint64_t followingNumber_ = UINT64_MAX;  // the page after the last read
    uint64_t lastPages_ = 0;                 // how many pages the last read brought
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

}  // namespace checker
