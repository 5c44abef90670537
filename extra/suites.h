// The extended checks: the trees that the judge's fixed workload lacks, each
// linked and checked clause by clause, in one order that whoever runs them
// follows (a Session).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "extra/shapes.h"
#include "extra/verify.h"

namespace extra {

// The CPU time that one call may take, in seconds: generous, a correct but
// quadratic solution links 10,000 nodes in well under a second.
constexpr unsigned kTreeSeconds = 10;

// Which trees the checks link: every one, or all but the suite of 200 random
// search trees (the empty tree, extreme labels, a node on entry, complete
// trees, zigzag paths and chains of up to 10000 nodes).
enum class Trees { kAll, kShaped };

/*
 * Who runs the extended checks' calls: the program linked with the
 * solution, alone (extra/sessions.h), or the checker itself, which links through the
 * program's reports (checker/extra_session.h). The suites build every tree
 * and hand it to link; a session that checks (checks()) prints the titles
 * and has each linking checked.
 */
class Session {
  public:
    virtual ~Session() = default;
    // Links tree behind pv, the tree being named by description, and
    // returns what the predecessor variable holds afterwards. pv is null or
    // an entry node, which begin a list, or, with behindTree, the last node
    // of the tree linked before it in the same list.
    virtual Node *link(const TestTree &tree, Node *pv, const std::string &description, bool behindTree = false) = 0;
    // Returns the first clause that does not hold after the trees were
    // linked behind entry, pv on return (checkLinking's contract).
    virtual std::optional<std::string> check(const std::vector<const TestTree *> &trees, const EntryNode &entry,
                                             const Node *pv, const std::string &description);
    // Whether this session prints the titles and checks every linking.
    virtual bool checks() const { return true; }
};

// Runs every check on trees through session, naming each group as it
// starts; at the first clause that does not hold, writes one line on
// standard error and exits with status 1. The random trees come from seed.
void runChecks(uint64_t seed, Session &session, Trees trees = Trees::kAll);

}  // namespace extra
