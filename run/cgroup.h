// A cgroup of its own for every sandboxed child, so that memory, processes
// and CPU are bounded for the whole sandbox rather than for each of its
// processes: cgroup v2 where this user can make one with the memory and
// pids controllers (below its own cgroup, or the nearest ancestor it may
// write, as systemd's delegation gives), cgroup v1's memory, pids and
// cpuacct hierarchies as root otherwise, and none where neither can be had.
// What the files show is read by pure functions; the rest touches the
// cgroup filesystem.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace run {

// How a sandbox's memory, processes and CPU are bounded.
enum class CgroupMode { kNone, kV1, kV2 };

// Returns the mode's name in reports: "proceso", "cgroup_v1" or "cgroup_v2".
const char *cgroupModeName(CgroupMode mode);

// One line of /proc/self/cgroup: the controllers of a hierarchy (none for
// cgroup v2's) and this process's cgroup in it.
struct CgroupLine {
    std::vector<std::string> controllers;
    std::string path;
};

// Returns the lines of a /proc/self/cgroup text, skipping malformed ones.
std::vector<CgroupLine> parseProcCgroup(const std::string &text);

/*
 * One cgroup filesystem mounted, as /proc/self/mountinfo shows it: where,
 * which cgroup of its hierarchy that folder is (root), and for cgroup v1
 * its controllers (its mount options).
 */
struct CgroupMount {
    std::string point;
    std::string root;
    bool v2 = false;
    std::vector<std::string> options;
};

// Returns the cgroup filesystems of a /proc/self/mountinfo text.
std::vector<CgroupMount> parseMountInfo(const std::string &text);

// Returns the number after key on the line "key N" of a flat-keyed cgroup
// file (cpu.stat, memory.events, memory.oom_control), or 0 when it lacks it.
int64_t keyedValue(const std::string &text, const std::string &key);

/*
 * Where the groups are made. kV2: parents[0] is a folder whose children get
 * the memory and pids controllers. kV1: parents are the memory, pids and
 * cpuacct folders below which they are made (cpuacct "" when not mounted).
 * kNone: no parents.
 */
struct CgroupSite {
    CgroupMode mode = CgroupMode::kNone;
    std::vector<std::string> parents;
};

// What choosing a site may ask of the filesystem: a file's text ("" when it
// cannot be read) and whether a path may be written by this process.
struct CgroupHost {
    std::function<std::string(const std::string &)> read;
    std::function<bool(const std::string &)> writable;
};

// Returns where this process can make groups, from its /proc/self/cgroup
// and /proc/self/mountinfo texts and what host shows: cgroup v2 at its own
// cgroup or the nearest ancestor whose subtree has memory and pids enabled
// and whose folder and cgroup.procs it may write; else cgroup v1 below its
// own memory and pids cgroups (and cpuacct's) where it may write them; else
// none.
CgroupSite chooseCgroupSite(const std::string &procCgroup, const std::string &mountInfo, const CgroupHost &host);

// Returns the site this process uses, detected on the first call.
const CgroupSite &cgroupSite();

/*
 * One sandbox's group: its folders (one for kV2; memory, pids and cpuacct,
 * or "" for one not mounted, for kV1), empty once removed.
 */
struct Cgroup {
    CgroupMode mode = CgroupMode::kNone;
    std::vector<std::string> dirs;
};

// Makes a new group at site bounded to memoryBytes (0: no bound) without
// swap and to processes; throws run::Fault when it cannot.
Cgroup makeCgroup(const CgroupSite &site, int64_t memoryBytes, int64_t processes);

// Returns descriptors of the group's cgroup.procs files, open for writing
// and closed on exec, for joinCgroup; throws run::Fault when one
// cannot be opened.
std::vector<int> cgroupJoinFds(const Cgroup &group);

// Moves the calling process into the group through fds (count of them);
// async-signal-safe, for a child between fork and exec. Returns whether
// every write took.
bool joinCgroup(const int *fds, size_t count);

// What a group has used so far: CPU in microseconds, the user part alone,
// how many times the kernel's OOM killer fired in it, and its memory's peak.
struct CgroupUsage {
    int64_t cpuUsec = 0;
    int64_t userUsec = 0;
    int64_t oomKills = 0;
    int64_t peakBytes = 0;
};

// Returns what group has used so far (zeros for a removed group).
CgroupUsage cgroupUsage(const Cgroup &group);

// Kills every process in group, waits until none is left and removes its
// folders; does nothing for a removed group.
void removeCgroup(Cgroup &group);

}  // namespace run
