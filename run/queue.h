// Running jobs as children, at most so many at once: the one queue, and one
// job run to its end. Jobs may run as a group: each on a core of its own
// among as many, every one moving to the next one's core every kTurnMs, so
// that all see the same cores at the same moments. Side by side on cores
// of their own, a busy machine whose cores run at different speeds moves
// the ratio of their times far more (docs/grading-under-load.md).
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

// How long the runs of groups keep their cores before they turn (all groups
// at once, at one look at /proc): short enough that the runs of a group see
// the same moments, long enough that no run's caches, refilled on another
// core, cost it a measurable share.
constexpr int64_t kTurnMs = 50;

// How often tick hears the running children: each look may read /proc.
constexpr int64_t kTickMs = 50;

// A job of a queue, with what its caller knows it by.
struct TaggedJob {
    size_t tag;
    Job job;
};

// Returns the cores that this process may run on (its affinity, as taskset
// or a cluster's allocation sets it), in order; at least one.
std::vector<int> allowedCores();

// Returns count cores of allowed (not empty) for a new group, given the
// cores that running groups hold: those that the fewest hold, the first
// such; when allowed holds fewer, they come round again.
std::vector<int> coresForGroup(const std::vector<int> &allowed, const std::vector<int> &taken, size_t count);

// Runs what take gives, at most slots children at once. take is called with
// the number of free slots and returns the jobs to start together now (at
// most that many; none to wait for a child to end), each group on cores of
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
