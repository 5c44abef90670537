// Where each submission stands in the pipeline, and the moves it may make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace grading {

// Where a submission stands. A submission without a file, or kept from an
// earlier grading, stays kElsewhere; kJudged lasts while its verdict is
// taken, and kFinished is last, here too: its record is kept.
enum class Stage {
    kElsewhere,
    kCompiling,
    kListing,
    kAwaitingOwnProbe,
    kProbing,
    kChecking,
    kFirstRun,
    kAwaitingChecks,
    kFirstRound,
    kRounds,
    kRoundsDecided,
    kJudged,
    kAwaitingExtras,
    kFinished
};

// A legal move, made where its step ends: where names the handler that
// makes it and why.
struct Transition {
    Stage from, to;
    const char *where;
};

// Every legal move, one a line.
// clang-format off
inline constexpr Transition kTransitions[] = {
    {Stage::kElsewhere,        Stage::kCompiling,        "start: pending, its compile is queued"},
    {Stage::kCompiling,        Stage::kListing,          "compiled: its judge built, its symbols are listed"},
    {Stage::kCompiling,        Stage::kFinished,         "compiled: no_compila"},
    {Stage::kListing,          Stage::kProbing,          "listed: the project's own probe has ended"},
    {Stage::kListing,          Stage::kAwaitingOwnProbe, "listed: the project's own probe has not ended"},
    {Stage::kAwaitingOwnProbe, Stage::kProbing,          "ownProbed: the project's own probe ended"},
    {Stage::kProbing,          Stage::kChecking,         "probed: near, its checks before its first round"},
    {Stage::kProbing,          Stage::kFirstRun,         "probed: near, against a given reference: one run"},
    {Stage::kProbing,          Stage::kFirstRound,       "probed: far, two rounds at once"},
    {Stage::kProbing,          Stage::kJudged,           "probed: a check, a crash, a limit, or forgery"},
    {Stage::kFirstRun,         Stage::kJudged,           "firstRan: its verdict does not rest on its time; or a fault"},
    {Stage::kFirstRun,         Stage::kAwaitingChecks,   "timeOnceChecked: it does, and a check still runs"},
    {Stage::kFirstRun,         Stage::kRounds,           "timeOnceChecked: it does, and the checks found nothing"},
    {Stage::kChecking,         Stage::kFirstRound,       "timeOnceChecked: the checks found nothing that stands"},
    {Stage::kChecking,         Stage::kJudged,           "timeOnceChecked: a fault that stands whatever its time"},
    {Stage::kAwaitingChecks,   Stage::kRounds,           "timeOnceChecked: the checks found nothing that stands"},
    {Stage::kAwaitingChecks,   Stage::kJudged,           "timeOnceChecked: a fault that stands whatever its time"},
    {Stage::kFirstRound,       Stage::kRounds,           "takeRound: its first round (its first run) passed, or slow"},
    {Stage::kFirstRound,       Stage::kRoundsDecided,    "takeRound: it decided, or failed otherwise"},
    {Stage::kRounds,           Stage::kRounds,           "takeRound: a round ended, and the rounds did not decide"},
    {Stage::kRounds,           Stage::kRoundsDecided,    "takeRound: a round decided, or failed otherwise"},
    {Stage::kRounds,           Stage::kJudged,           "finishRounds: the batch ended, and the plan gives no more"},
    {Stage::kRoundsDecided,    Stage::kJudged,           "finishRounds: its queued rounds skipped, the others ended"},
    {Stage::kJudged,           Stage::kAwaitingExtras,   "afterVerdict: a check that its class waits for still runs"},
    {Stage::kJudged,           Stage::kFinished,         "afterVerdict: no check that its class waits for still runs"},
    {Stage::kAwaitingExtras,   Stage::kFinished,         "checkEnded: the last check that it waited for ended"},
};
// clang-format on

// Returns stage's name in the code, as "kRounds".
const char *stageName(Stage stage);

// Returns the row of kTransitions that moves from to to, or none (-1).
int transitionRow(Stage from, Stage to);

/*
 * Where each submission of a grading stands; every move goes through
 * moveTo, which refuses one that kTransitions lacks.
 */
class Stages {
  public:
    // Puts each of count submissions kElsewhere.
    explicit Stages(size_t count) : stages_(count, Stage::kElsewhere) {}

    // Returns where submission i stands.
    Stage of(size_t i) const { return stages_[i]; }

    // Moves submission i to stage to; throws std::logic_error, naming both
    // stages, when kTransitions has no such move (a fault of the pipeline).
    void moveTo(size_t i, Stage to);

    // Returns how many moves took each row of kTransitions, by row.
    const std::vector<int64_t> &taken() const { return taken_; }

  private:
    std::vector<Stage> stages_;
    std::vector<int64_t> taken_ = std::vector<int64_t>(std::size(kTransitions));
};

}  // namespace grading
