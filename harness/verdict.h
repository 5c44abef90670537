// The first argument, the reference time and the verdict.
#pragma once

#include <cstdint>

namespace harness {

// The overhead, in whole percent, above which a run is too slow.
constexpr int32_t kThresholdPct = 80;

// Returns whether arg asks to record the reference time: exactly "ref".
bool isRecordArgument(const char *arg);

// Returns arg parsed by strtol in base 10, narrowed to its low 32 bits.
int32_t parseRefMs(const char *arg);

// Returns the overhead of elapsedMs over refMs in whole percent, rounded as
// (elapsed / ref - 1) * 100 + 0.5 truncated, saturated to the 32-bit range.
int32_t computeOverheadPct(int32_t elapsedMs, int32_t refMs);

// Returns the smallest benchmark time, in ms, that is too slow against
// refMs, or INT64_MAX when none is (a reference that is not positive, or one
// too large for any 32-bit time to exceed it by the threshold).
int64_t firstTooSlowMs(int32_t refMs);

// Returns the benchmark time, in ms, from which the first argument's verdict
// is already failed: firstTooSlowMs of a reference, INT64_MAX otherwise.
int64_t decidedFailMs(int argc, char **argv);

// Returns whether a first argument can drive a run: "ref", or a reference
// whose parsed value is not 0.
bool isUsableArgument(const char *arg);

// Exits 2 with a one-line usage text when the first argument is not usable.
void checkArgument(int argc, char **argv);

// Records or compares elapsedMs as the first argument asks, then prints the
// final line and returns 0; a run that is too slow exits 1.
int runVerdict(int argc, char **argv, int32_t elapsedMs);

}  // namespace harness
