#include "grading/own_runs.h"

#include <algorithm>
#include <climits>

#include "grading/slots.h"

namespace grading {
namespace {

// Returns the median of times, which is not empty (the lower of two).
template <typename T>
T median(std::vector<T> times) {
    auto middle = times.begin() + static_cast<std::ptrdiff_t>((times.size() - 1) / 2);
    std::nth_element(times.begin(), middle, times.end());
    return *middle;
}

}  // namespace

bool OwnRuns::ran(int32_t timeMs, int64_t cpuMs) {
    bool first = times_.empty();
    times_.push_back(timeMs);
    cpu_.push_back(cpuMs);
    timeMs_ = median(times_);
    cpuMs_ = median(cpu_);
    return first;
}

int64_t OwnRuns::runMs() const {
    if (cpuMs_ > 0) return cpuMs_;
    return givenMs_ ? *givenMs_ : 5000;
}

int64_t OwnRuns::firstTimingMs() const { return givenMs_ ? runMs() : roundCostMs(runMs(), runMs()); }

int32_t OwnRuns::referenceOrEstimateMs() const {
    if (givenMs_) return *givenMs_;
    if (timeMs_ > 0) return timeMs_;
    return static_cast<int32_t>(std::min<int64_t>(2 * projectedMs_, INT32_MAX));
}

}  // namespace grading
