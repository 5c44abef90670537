// The extended checks and the profile run from the checker: the program
// makes the calls and the links and reports each (extra/sessions.h,
// extra::followProfile); here the same suites run on local trees, each
// call's tree read from the program's memory before and after it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "checker/channel.h"
#include "checker/mirror.h"
#include "extra/profile.h"
#include "extra/suites.h"

namespace checker {

/*
 * The suites' calls as the checker sees them. Before a call, the program's
 * tree must be the local one, node for node (labels and children as
 * built): every remote node is then known as its local twin. After the
 * call, check() copies what the twins of the trees checked now hold into
 * the local nodes, each link turned into the local node it points at (null,
 * a twin, the entry node, or an outside node for any other address), and
 * runs the suites' own check on them, which reads nothing else.
 * Invariant: twins_ holds the nodes of the trees of the one list being
 * linked (a call behind null or an entry node starts a new list).
 */
class RemoteSession : public extra::Session {
  public:
    // namingTrees: each tree is named before its call, as the
    // memory-checked program names it.
    RemoteSession(Channel &channel, pid_t pid, bool namingTrees);

    Node *link(const extra::TestTree &tree, Node *pv, const std::string &description, bool behindTree = false) override;
    std::optional<std::string> check(const std::vector<const extra::TestTree *> &trees, const extra::EntryNode &entry,
                                     const Node *pv, const std::string &description) override;

    // The tree whose call has been reported begun and not ended, or "".
    const std::string &linking() const { return linking_; }

  private:
    // Returns the local node that a link read from the program stands for.
    Node *localOf(uint64_t address);
    // Reads the program's tree at root as the twin of tree, or ends the run.
    void pair(const extra::TestTree &tree, uint64_t root);

    Channel &channel_;
    pid_t pid_;
    RemoteMemory memory_;
    bool namingTrees_;
    int32_t calls_ = 0;
    std::string linking_;
    std::unordered_map<uint64_t, Node *> local_;                                    // remote address -> twin
    std::unordered_map<const Node *, uint64_t> remote_;                             // twin -> remote address
    std::vector<std::pair<const extra::TestTree *, std::vector<uint64_t>>> twins_;  // each tree's nodes, in in-order
    Node outside_{};
};

/*
 * The profile's spans timed from outside: each step is given to the
 * program (extra::profileStep) while the checker reads the kernel's exact
 * CPU clock of the program's process before and after it, less what a step
 * of no links costs (the two pauses around it), measured first.
 */
class RemoteTimer : public extra::LinkTimer {
  public:
    // Takes the program's first report of the profile and measures the pauses.
    RemoteTimer(Channel &channel, pid_t pid);
    void useTree(int n, int shape) override;
    double linkUs(bool solution, int links) override;
    void releaseTree() override;
    // Ends the profile: the program's next report is its last.
    void end();

  private:
    // Returns the CPU time in ns that the program took for step.
    int64_t stepNs(int32_t step);

    Channel &channel_;
    pid_t pid_;
    int32_t steps_ = 0;
    int64_t pauseNs_ = 0;
};

}  // namespace checker
