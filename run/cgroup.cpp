// A group is made by the parent before it forks the child: a folder below
// the site, its bounds written, and its cgroup.procs files opened. The child
// writes "0" to them between fork and exec, so that bubblewrap and every
// process below it are in the group from their first instruction. Once the
// child has ended, or a limit fired, every process the group still holds is
// killed (cgroup v2's cgroup.kill, or each pid that cgroup.procs lists until
// it lists none), and the folders are removed.
#include "run/cgroup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "run/fault.h"

namespace run {
namespace {

std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

std::vector<std::string> words(const std::string &text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string word; in >> word;) all.push_back(word);
    return all;
}

bool holds(const std::vector<std::string> &list, const std::string &item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Returns the folder of cgroup path in mount, or "" when the mount does not
// reach it.
std::string folderOf(const CgroupMount &mount, const std::string &path) {
    if (mount.root == "/") return mount.point + (path == "/" ? "" : path);
    if (path == mount.root) return mount.point;
    if (path.compare(0, mount.root.size() + 1, mount.root + "/") != 0) return "";
    return mount.point + path.substr(mount.root.size());
}

std::string parentOf(const std::string &folder) { return folder.substr(0, folder.rfind('/')); }

// Returns whether this process may make groups in folder and move processes
// into them.
bool mayWrite(const CgroupHost &host, const std::string &folder) {
    return host.writable(folder) && host.writable(folder + "/cgroup.procs");
}

// Returns the cgroup v2 folder where groups get memory and pids, or "".
std::string v2Parent(const std::vector<CgroupLine> &lines, const std::vector<CgroupMount> &mounts,
                     const CgroupHost &host) {
    auto mount = std::find_if(mounts.begin(), mounts.end(), [](const CgroupMount &m) { return m.v2; });
    auto line = std::find_if(lines.begin(), lines.end(), [](const CgroupLine &l) { return l.controllers.empty(); });
    if (mount == mounts.end() || line == lines.end()) return "";
    std::string folder = folderOf(*mount, line->path);
    // The nearest ancestor that may be written: a delegated subtree begins
    // there, and migrating a process needs write access where its old and
    // new groups meet.
    for (; folder.size() >= mount->point.size(); folder = parentOf(folder)) {
        std::vector<std::string> enabled = words(host.read(folder + "/cgroup.subtree_control"));
        if (holds(enabled, "memory") && holds(enabled, "pids") && mayWrite(host, folder)) return folder;
        if (folder == mount->point) break;
    }
    return "";
}

// Returns this process's own cgroup v1 folder of controller, or "".
std::string v1Folder(const std::vector<CgroupLine> &lines, const std::vector<CgroupMount> &mounts,
                     const CgroupHost &host, const std::string &controller) {
    auto mount = std::find_if(mounts.begin(), mounts.end(),
                              [&](const CgroupMount &m) { return !m.v2 && holds(m.options, controller); });
    auto line =
        std::find_if(lines.begin(), lines.end(), [&](const CgroupLine &l) { return holds(l.controllers, controller); });
    if (mount == mounts.end() || line == lines.end()) return "";
    std::string folder = folderOf(*mount, line->path);
    return !folder.empty() && mayWrite(host, folder) ? folder : "";
}

std::string readText(const std::string &path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeText(const std::string &path, const std::string &text) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

int64_t numberIn(const std::string &path) {
    std::string text = readText(path);
    return text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
}

void pause(long nanoseconds) {
    struct timespec wait = {0, nanoseconds};
    nanosleep(&wait, nullptr);
}

// Kills what folder's cgroup.procs lists until it lists nothing, for up to
// about two seconds.
void killListed(const std::string &folder) {
    for (int look = 0; look < 2000; ++look) {
        std::vector<std::string> pids = words(readText(folder + "/cgroup.procs"));
        if (pids.empty()) return;
        for (const std::string &pid : pids) kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
        pause(1000000);
    }
}

}  // namespace

const char *cgroupModeName(CgroupMode mode) {
    switch (mode) {
        case CgroupMode::kV2:
            return "cgroup_v2";
        case CgroupMode::kV1:
            return "cgroup_v1";
        case CgroupMode::kNone:
            break;
    }
    return "proceso";
}

std::vector<CgroupLine> parseProcCgroup(const std::string &text) {
    std::vector<CgroupLine> lines;
    for (const std::string &line : split(text, '\n')) {
        size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos || line[second + 1] != '/') continue;
        std::string controllers = line.substr(first + 1, second - first - 1);
        lines.push_back(
            {controllers.empty() ? std::vector<std::string>{} : split(controllers, ','), line.substr(second + 1)});
    }
    return lines;
}

std::vector<CgroupMount> parseMountInfo(const std::string &text) {
    std::vector<CgroupMount> mounts;
    for (const std::string &line : split(text, '\n')) {
        std::vector<std::string> fields = words(line);
        auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || fields.end() - dash < 4) continue;
        const std::string &type = dash[1];
        if (type != "cgroup" && type != "cgroup2") continue;
        mounts.push_back({fields[4], fields[3], type == "cgroup2", split(dash[3], ',')});
    }
    return mounts;
}

int64_t keyedValue(const std::string &text, const std::string &key) {
    for (const std::string &line : split(text, '\n')) {
        std::vector<std::string> pair = words(line);
        if (pair.size() == 2 && pair[0] == key) return std::strtoll(pair[1].c_str(), nullptr, 10);
    }
    return 0;
}

CgroupSite chooseCgroupSite(const std::string &procCgroup, const std::string &mountInfo, const CgroupHost &host) {
    std::vector<CgroupLine> lines = parseProcCgroup(procCgroup);
    std::vector<CgroupMount> mounts = parseMountInfo(mountInfo);
    std::string v2 = v2Parent(lines, mounts, host);
    if (!v2.empty()) return {CgroupMode::kV2, {v2}};
    std::string memory = v1Folder(lines, mounts, host, "memory"), pids = v1Folder(lines, mounts, host, "pids");
    if (memory.empty() || pids.empty()) return {};
    return {CgroupMode::kV1, {memory, pids, v1Folder(lines, mounts, host, "cpuacct")}};
}

const CgroupSite &cgroupSite() {
    static const CgroupSite site =
        chooseCgroupSite(readText("/proc/self/cgroup"), readText("/proc/self/mountinfo"),
                         {readText, [](const std::string &path) { return access(path.c_str(), W_OK) == 0; }});
    return site;
}

Cgroup makeCgroup(const CgroupSite &site, int64_t memoryBytes, int64_t processes) {
    static std::atomic<long> made{0};
    std::string name = "/asignarprev-" + std::to_string(getpid()) + "-" + std::to_string(++made);
    Cgroup group{site.mode, {}};
    for (const std::string &parent : site.parents) {
        if (!parent.empty() && mkdir((parent + name).c_str(), 0755) != 0) {
            std::string reason = std::strerror(errno);
            removeCgroup(group);
            throw Fault("no se puede crear el cgroup " + parent + name + ": " + reason);
        }
        group.dirs.push_back(parent.empty() ? "" : parent + name);
    }
    std::string memory = std::to_string(memoryBytes), count = std::to_string(processes);
    bool bounded = false;
    if (site.mode == CgroupMode::kV2) {
        const std::string &dir = group.dirs[0];
        // memory.swap.max exists only where swap is accounted; one OOM kill
        // ends the whole group.
        writeText(dir + "/memory.swap.max", "0");
        bounded = (memoryBytes == 0 || writeText(dir + "/memory.max", memory)) &&
                  writeText(dir + "/memory.oom.group", "1") && writeText(dir + "/pids.max", count);
    } else if (site.mode == CgroupMode::kV1) {
        // The bound of memory and swap together exists only where swap is
        // accounted, and may not be set below the memory's own.
        bounded = (memoryBytes == 0 || writeText(group.dirs[0] + "/memory.limit_in_bytes", memory)) &&
                  writeText(group.dirs[1] + "/pids.max", count);
        if (memoryBytes > 0) writeText(group.dirs[0] + "/memory.memsw.limit_in_bytes", memory);
    }
    if (!bounded) {
        removeCgroup(group);
        throw Fault("no se pueden fijar los limites del cgroup " + name.substr(1));
    }
    return group;
}

std::vector<int> cgroupJoinFds(const Cgroup &group) {
    std::vector<int> fds;
    for (const std::string &dir : group.dirs) {
        if (dir.empty()) continue;
        int fd = open((dir + "/cgroup.procs").c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            for (int open : fds) close(open);
            throw Fault("no se puede abrir " + dir + "/cgroup.procs");
        }
        fds.push_back(fd);
    }
    return fds;
}

bool joinCgroup(const int *fds, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (write(fds[i], "0", 1) != 1) return false;
    }
    return true;
}

CgroupUsage cgroupUsage(const Cgroup &group) {
    CgroupUsage usage;
    if (group.dirs.empty()) return usage;
    if (group.mode == CgroupMode::kV2) {
        std::string cpu = readText(group.dirs[0] + "/cpu.stat");
        usage.cpuUsec = keyedValue(cpu, "usage_usec");
        usage.userUsec = keyedValue(cpu, "user_usec");
        usage.oomKills = keyedValue(readText(group.dirs[0] + "/memory.events"), "oom_kill");
        usage.peakBytes = numberIn(group.dirs[0] + "/memory.peak");
    } else {
        if (!group.dirs[2].empty()) {
            usage.cpuUsec = numberIn(group.dirs[2] + "/cpuacct.usage") / 1000;
            usage.userUsec = numberIn(group.dirs[2] + "/cpuacct.usage_user") / 1000;
        }
        usage.oomKills = keyedValue(readText(group.dirs[0] + "/memory.oom_control"), "oom_kill");
        usage.peakBytes = numberIn(group.dirs[0] + "/memory.max_usage_in_bytes");
    }
    return usage;
}

void removeCgroup(Cgroup &group) {
    if (group.dirs.empty()) return;
    const std::string &first = group.dirs[0];
    if (!first.empty() && (group.mode != CgroupMode::kV2 || !writeText(first + "/cgroup.kill", "1"))) {
        killListed(first);
    }
    for (const std::string &dir : group.dirs) {
        // A group is removed once the last of its processes is gone, which
        // may come a moment after it was killed.
        for (int attempt = 0; !dir.empty() && rmdir(dir.c_str()) != 0 && errno == EBUSY && attempt < 2000; ++attempt) {
            pause(1000000);
        }
    }
    group.dirs.clear();
}

}  // namespace run
