// Running jobs as children, at most so many at once: the one queue, and one
// job run to its end. Two jobs may run as a pair: each on a core of its own
// among two, the two swapping cores every kSwapMs, so that both see the
// same two cores at the same moments. Side by side on two cores, a busy
// machine whose cores run at different speeds moves the ratio of their
// times far more (docs/grading-under-load.md).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "run/process.h"

namespace run {

// The running children of a queue, each with its tag.
using Running = std::vector<std::pair<size_t, Child *>>;

// Runs queue, at most jobs at once, calling done with each job's index and
// child as it ends, and tick (when set) about every 50 ms with the running
// children. Whatever it throws (Interrupted, or what done throws), every
// child it started is killed first.
void runJobs(const std::vector<Job> &queue, int jobs, const std::string &tempRoot,
             const std::function<void(size_t, Child &)> &done,
             const std::function<void(const Running &)> &tick = nullptr);

// How long the runs of pairs keep their cores before they swap (all pairs
// at once, at one look at /proc): short enough that both runs of a pair see
// the same moments, long enough that neither's caches, refilled on the
// other core, cost it a measurable share.
constexpr int64_t kSwapMs = 50;

// A job of a queue, with what its caller knows it by.
struct TaggedJob {
    size_t tag;
    Job job;
};

// Returns the cores that this process may run on (its affinity, as taskset
// or a cluster's allocation sets it), in order; at least one.
std::vector<int> allowedCores();

// Returns two cores of allowed (not empty) for a new pair, given the cores
// that running pairs hold (two each): those that the fewest hold, the first
// such; the one core twice when allowed holds one.
std::pair<int, int> coresForPair(const std::vector<int> &allowed, const std::vector<int> &taken);

// Runs what take gives, at most slots children at once. take is called with
// the number of free slots and returns the jobs to start together now (at
// most that many; none to wait for a child to end), each pair on cores of
// this process's own; done hears each child
// with its tag as it ends, and may give take more to give; tick (when set)
// hears the running children about every 50 ms, and may kill some (done
// then hears them). Returns once no child runs and take gives nothing.
// Whatever it throws (Interrupted, or what take, done or tick throw), every
// child it started is killed first.
void runQueue(int slots, const std::string &tempRoot, const std::function<std::vector<TaggedJob>(int)> &take,
              const std::function<void(size_t, Child &)> &done,
              const std::function<void(const Running &)> &tick = nullptr);

// Runs job to its end and returns its finished child; tick (when set) hears
// it about every 50 ms while it runs.
Child runOne(const Job &job, const std::string &tempRoot, const std::function<void(const Child &)> &tick = nullptr);

}  // namespace run
