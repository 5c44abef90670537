#include "extra/sessions.h"

#include <cstdio>

#include "extra/guard.h"
#include "harness/call_report.h"
#include "harness/judge_lines.h"

namespace extra {
namespace {

/*
 * The program under a checker: each call between a report before it (the
 * tree's root and the variable's node) and one after it, which the checker
 * answers once it has read what the call left. The checker holds the time
 * limit, from outside; the guard's lines for a signal stay, on the
 * program's own streams.
 */
class ReportingSession : public Session {
  public:
    Node *link(const TestTree &tree, Node *pv, const std::string &description, bool) override {
        harness::report(harness::ReportKind::kExtraBefore, calls_, tree.root, pv);
        beginLinking(description.c_str(), tree.levels, 0);
        asignarPrev(tree.root, &pv);
        endLinking();
        harness::report(harness::ReportKind::kExtraAfter, calls_++, nullptr, pv);
        return pv;
    }
    bool checks() const override { return false; }

  private:
    int32_t calls_ = 0;
};

}  // namespace

OwnSession::OwnSession(bool namingTrees) : namingTrees_(namingTrees) { installGuard(); }

Node *OwnSession::link(const TestTree &tree, Node *pv, const std::string &description, bool) {
    if (namingTrees_) {
        std::printf("%s%s\n", harness::kMemoryTreePrefix, description.c_str());
        std::fflush(stdout);
    }
    beginLinking(description.c_str(), tree.levels, kTreeSeconds);
    asignarPrev(tree.root, &pv);
    endLinking();
    return pv;
}

Session &reportingSession() {
    static ReportingSession session;
    static const bool guarded = (installGuard(), true);
    (void)guarded;
    return session;
}

}  // namespace extra
