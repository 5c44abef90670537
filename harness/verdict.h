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

// Returns whether a first argument can drive a run: "ref", or a reference
// whose parsed value is not 0.
bool isUsableArgument(const char *arg);

// Exits 2 with a one-line usage text when the first argument is not usable.
void checkArgument(int argc, char **argv);

// Records or compares elapsedMs as the first argument asks, then prints the
// final line and returns 0; a run that is too slow exits 1.
int runVerdict(int argc, char **argv, int32_t elapsedMs);

}  // namespace harness
