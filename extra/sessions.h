// The extended checks' sessions in the program linked with the solution:
// alone, or under a checker that it reports each call to.
#pragma once

#include "extra/suites.h"

namespace extra {

/*
 * The program alone: asignarPrev linked in, under the guard's time limit
 * and its lines for a signal (guard.h), each tree named first, after
 * harness::kMemoryTreePrefix, with namingTrees.
 */
class OwnSession : public Session {
  public:
    explicit OwnSession(bool namingTrees = false);
    Node *link(const TestTree &tree, Node *pv, const std::string &description, bool behindTree = false) override;

  private:
    bool namingTrees_;
};

// Returns the session of the program under a checker: each call reported
// before and after it (harness/call_report.h), nothing printed or checked.
Session &reportingSession();

}  // namespace extra
