// The probe: a short judge run before a submission's single run. Its checks
// before the benchmark are the whole judge's, so a probe gives every verdict
// that they give; and how far its benchmark got in a fixed time projects how
// long the whole would take, so that the longest runs start first and a far
// too slow one goes to rounds side by side at once, without a single run.
#pragma once

#include <cstdint>
#include <string>

#include "child.h"

namespace outside {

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

// Returns the job of a probe of judge under limits, isolated as isolation says.
Job probeJob(const std::string &judge, const Limits &limits, Isolation isolation);

// Returns the time that a probe's whole benchmark would take, from its output
// out: the time so far scaled by the work of every size over that of the
// sizes done (a size's work grows with its nodes); the time itself when the
// benchmark did not stop; 0 when out shows no time.
int64_t projectedMs(const std::string &out);

// Returns whether a probe that projected projectedMs is far against the
// project's own probe, which projected ownProjectedMs.
bool isFar(int64_t projectedMs, int64_t ownProjectedMs);

}  // namespace outside
