// What make judge reads from the reference file, and how it combines the
// rounds of measurement into one verdict.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace judging {

// Returns the reference time that text holds when it is exactly what the
// judge's "ref" writes for a positive time: decimal digits without a leading
// zero and one line feed, within the signed 32-bit range; nothing otherwise.
std::optional<int32_t> parseReferenceText(const std::string &text);

/*
 * One round of measurement: the reference judge and the judged one, run side
 * by side so that both see the same load. solutionMs is a lower bound when
 * the judged run stopped early.
 */
struct Round {
    int32_t refMs;       // benchmark time of the project's own solution
    int32_t solutionMs;  // benchmark time of the judged solution
};

// Returns the least time of each side over rounds, which is not empty: load
// only adds to a user CPU time, so each side's least is the nearest to what
// a quiet machine measures (the README gives the measurements behind it).
Round leastOfEach(const std::vector<Round> &rounds);

}  // namespace judging
