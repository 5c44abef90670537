// Rounds: a judged run and a run of the project's own solution started
// together on two cores that they swap as they go (run/queue.h), so that
// both see the same cores and load; which single runs need them; and the
// verdict that make judge and the grader both take from them.
//
// The probe: a short judge run before a submission's single run. Its checks
// before the benchmark are the whole judge's, so a probe gives every verdict
// that they give; and how far its benchmark got in a fixed time projects how
// long the whole would take, so that the longest runs start first and a far
// too slow one goes to rounds at once, without a single run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "verdicts/classify.h"

namespace verdicts {

// Rounds of measurement: single runs spike by up to twice their time even on
// a quiet machine, so one pair is not enough (see the measurements).
constexpr int kRounds = 3;

// A judged run of a round gets this multiple of the reference as its
// argument: its benchmark stops early only far beyond any load's effect.
constexpr int64_t kStopFactor = 2;

// A submission gets at most this many rounds: a judged run that stops short
// of deciding is run again against kStopFactor times the largest reference
// seen.
constexpr int kMaxRounds = 5;

// A single run that passed with at least this overhead is judged again in
// rounds: one file's single-run overhead was seen to move by 64 points
// between two gradings under different loads, so below 80 - 64 a too-slow
// solution cannot hide (docs/grading-under-load.md).
constexpr int64_t kBandLowPct = 15;

/*
 * One round: the benchmark times of the project's own judge and of the
 * judged one, run together. solutionMs is a lower bound when stopped
 * (the judged run's benchmark stopped early).
 */
struct Round {
    int32_t refMs;       // benchmark time of the project's own solution
    int32_t solutionMs;  // benchmark time of the judged solution
    bool stopped = false;
};

// A round that passed with less than this overhead needs no more rounds.
// Its two runs saw the same cores at the same moments: on a busy machine a
// round's overhead stayed within 15 points of the middle of its kind's
// (docs/grading-under-load.md), so a solution over the threshold reads at
// 65 or more.
constexpr int64_t kRoundBandLowPct = 40;

// Returns the argument of a round's judged run against the reference refMs:
// kStopFactor times it.
int32_t stopArgumentMs(int32_t refMs);

// Returns the argument of every batch of rounds after the first (one after
// rounds that stopped short of deciding among them): kStopFactor times the
// largest of refMs and the references beside rounds, so that none stops
// short of a bound that an earlier one stopped short of.
int32_t nextStopArgumentMs(int32_t refMs, const std::vector<Round> &rounds);

// Returns the most CPU time that a judged run may take outside its benchmark
// (its start, its checks, its end), from its probe's: twice what the probe
// took outside its benchmark (probeCpuMs less its printed probeTimeMs), and
// 100 ms.
int64_t checksAllowanceMs(int64_t probeCpuMs, int32_t probeTimeMs);

// Returns whether a round's judged run, still running, already decides
// against the reference run beside it, which ended at refMs: its user CPU
// time so far, cpuMs, less checksMs, bounds its benchmark time from below,
// and that bound is above the threshold over refMs. Such a run is cut there
// rather than left to its own, later, stop.
bool cutDecides(int64_t cpuMs, int64_t checksMs, int32_t refMs);

// Returns whether a single run's verdict rests on its time closely enough to
// be judged again in rounds: too slow, or passed within the band below the
// threshold.
bool needsRounds(const Outcome &outcome);

// Returns the round that the two runs' standard outputs show.
Round roundOf(const std::string &solutionOut, const std::string &referenceOut);

// Returns whether round's judged run stopped short of deciding: it stopped,
// but its bound is not above the threshold over the reference beside it.
bool stoppedShortOfDeciding(const Round &round);

// Returns how many of rounds are stopped runs whose bound is above the
// threshold over the reference beside them.
int decidingRounds(const std::vector<Round> &rounds);

// Returns whether rounds already decide the verdict, so that no more are
// needed: more than half of kRounds decide (decidingRounds), so that the
// middle round of kRounds is too slow whatever the others show.
bool roundsDecided(const std::vector<Round> &rounds);

// Returns whether there are rounds and every one stopped short of deciding,
// so that a round against a higher bound is needed.
bool stoppedShort(const std::vector<Round> &rounds);

// Returns whether rounds pass below the band: none stopped, and the middle
// round's overhead is below kRoundBandLowPct.
bool passBelowBand(const std::vector<Round> &rounds);

// Returns the round of rounds, which is not empty, whose overhead is the
// middle one (the lower of two middles), leaving out rounds that stopped
// short of deciding unless all did. A round's two runs saw the same cores
// at the same moments, so its own ratio is what it measured; a time taken
// from another round was measured on other cores, which may run at
// another speed.
Round middleRound(const std::vector<Round> &rounds);

/*
 * Rounds to start together: count of them, each judged run with the
 * argument stopMs. A count of 0 means the rounds are done. again marks the
 * one round run again because every round before stopped short of deciding;
 * it is none of kRounds. fresh sets the rounds before aside: a confirming
 * round that did not pass, which the verdict does not take.
 */
struct RoundBatch {
    int count = 0;
    int32_t stopMs = 0;
    bool again = false;
    bool fresh = false;
};

// How a submission's rounds begin: as any, or with a confirming round (its
// timing's first round, or one after a single run that passed within the
// band).
enum class PlanStart { kPlain, kConfirming };

/*
 * The one driver of a submission's rounds, for make judge and the grader.
 * The first batch is given; each later one is asked for once every round
 * started before has ended. Rounds stop once they decide; while every round
 * stopped short of deciding, one more runs against a higher bound (at most
 * kMaxRounds in all); otherwise the rest of kRounds follow, at most so many
 * at once. A confirming plan begins with one round that can only pass:
 * most submissions that get there pass well below the threshold (and a
 * single run that passed within the band is most often one that a busy
 * moment slowed), and one round tells them at a third of the cost of
 * kRounds. When that round passes below the band the rounds are done;
 * otherwise it is set aside and the plan goes on as one of kRounds at once,
 * so that what the verdict takes is measured at one moment. No single
 * round decides alone, however far its probe put it: a probe is measured
 * apart from the project's own, and on a busy machine a correct one's
 * probe projected three times the project's own and its one round was cut
 * at 1.81 times the run beside it. planned counts the rounds of kRounds
 * started, started every round, those against a higher bound included.
 */
class RoundPlan {
  public:
    // Plans rounds whose first batch is first rounds against stopMs, begun
    // as start says; a confirming one's first batch is one round that can
    // only pass.
    RoundPlan(int first, int32_t stopMs, PlanStart start = PlanStart::kPlain)
        : firstBatch_{first, stopMs}, confirming_(start == PlanStart::kConfirming) {}

    // Returns the batch to start now: the first batch, and then, given the
    // rounds that ended (those that gave a time) and the reference refMs,
    // the next one, of at most most rounds.
    RoundBatch next(const std::vector<Round> &rounds, int32_t refMs, int most = kRounds);

    // Returns whether rounds already decide the verdict (roundsDecided),
    // which a confirming round never does.
    bool decided(const std::vector<Round> &rounds) const;

  private:
    RoundBatch firstBatch_;
    bool confirming_;
    bool begun_ = false;
    int planned_ = 0;
    int started_ = 0;
};

// The lowest overhead, in percent, that a round can show: building and
// releasing the trees is the harness's share of the timed work, which no
// solution takes away. The project's own timed loop with a linker that
// does nothing measured 15 to 25 % below the same loop with the project's
// own solution (8 pairs, 1792 to 1880 ms against 2192 to 2455 ms); a
// single run can spike to twice its time, so a time below 40 % of the
// reference beside it cannot have been measured on the trees the judge
// built.
constexpr int32_t kFloorOverheadPct = -60;

/*
 * The verdict of a set of rounds: the middle round, its overhead, whether
 * that is above the threshold, and whether it is below kFloorOverheadPct.
 */
struct RoundsVerdict {
    Round middle;
    int32_t overheadPct;
    bool tooSlow;
    bool belowFloor;
};

// Returns the verdict of rounds, which is not empty: too slow when the
// middle round's overhead is above the threshold, or when it is a stopped
// run's bound and every round stopped short (far beyond every bound tried).
RoundsVerdict combineRounds(const std::vector<Round> &rounds);

// Returns the diagnostic of a verdict belowFloor: sospechosa, since no
// harness measures so little.
std::string floorDiagnostic(const RoundsVerdict &verdict);

// A probe's argument: its benchmark stops once past 1.8 times this, a few
// hundredths of a whole run.
constexpr int32_t kProbeArgMs = 100;

// A probe that projects at least this many times the project's own is far.
// Measured, one probe each against one of a solution that links the tree
// once: a quadratic solution projected 15.6 times, one that links the tree
// 16 times over 4.2 times, those that link it 2 to 8 times and two correct
// alternatives 1.5 to 2.1 times: the projection tells the far apart, not
// the near.
constexpr int64_t kFarRatio = 3;

// Returns the time that a probe's whole benchmark would take, from its output
// out: the time so far scaled by the work of every size over that of the
// sizes done (a size's work grows with its nodes); the time itself when the
// benchmark did not stop; 0 when out shows no time.
int64_t projectedMs(const std::string &out);

// Returns whether a probe that projected projectedMs is far against the
// project's own probe, which projected ownProjectedMs.
bool isFar(int64_t projectedMs, int64_t ownProjectedMs);

}  // namespace verdicts
