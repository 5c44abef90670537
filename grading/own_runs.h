/*
 * The project's own runs in one grading, and the figures drawn from them.
 *
 * Each time is measured beside a run of the project's own judge, in a
 * round, and judged against that run alone (shared with the other rounds of
 * its group), under the same load on the same cores; the record names it as
 * the reference of its verdict. A single run judged against a reference
 * measured apart from it would be exposed to every change of load between
 * the two. Only the arguments and limits of the runs need a figure before
 * their round: the median of the project's own runs so far (before any, an
 * estimate from its probe). A reference given (--ref) is taken instead:
 * each first run is a single run judged against it, and only those whose
 * verdict rests on their time go to rounds.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace grading {

class OwnRuns {
  public:
    // Makes the figures of a grading given the reference givenMs, or none.
    explicit OwnRuns(std::optional<int32_t> givenMs) : givenMs_(givenMs) {}

    // Takes what the project's own probe projected.
    void probed(int64_t projectedMs) { projectedMs_ = projectedMs; }

    // Returns what the project's own probe projected, or 0 before it ended.
    int64_t projectedMs() const { return projectedMs_; }

    // Takes a run beside a round: its benchmark time and its CPU time.
    // Returns whether it was the first.
    bool ran(int32_t timeMs, int64_t cpuMs);

    // Returns how long a judge run of the project's own solution takes: the
    // median CPU time of its runs beside rounds so far; before any, the
    // given reference, or 5 s.
    int64_t runMs() const;

    // Returns how long a submission's first timing takes on the slots: one
    // run against a given reference, otherwise a round: a judged run and its
    // share of an own run (roundCostMs).
    int64_t firstTimingMs() const;

    // Returns the reference that runs are given as their argument and
    // limits: the given one; else the median benchmark time of the runs
    // beside rounds so far; before any, twice what the probe projected
    // (which falls short of a whole run). A round's verdict does not rest on
    // it: it compares the judged run with the own run beside it.
    int32_t referenceOrEstimateMs() const;

  private:
    std::optional<int32_t> givenMs_;
    std::vector<int32_t> times_;  // benchmark times of the runs beside rounds
    std::vector<int64_t> cpu_;    // and their CPU times
    int32_t timeMs_ = 0;          // the median of times_, once any
    int64_t cpuMs_ = 0;           // the median of cpu_, once any
    int64_t projectedMs_ = 0;
};

}  // namespace grading
