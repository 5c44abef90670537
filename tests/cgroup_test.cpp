// A sandbox's cgroup: what the cgroup files say, read as pure functions from
// fixtures, where groups are made as each kind of host shows it, and
// sandboxes that fork, bounded as a whole where this host gives a group and
// per process where it does not.
#include "run/cgroup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "run/files.h"
#include "run/queue.h"

namespace {

// This machine's: cgroup v1's hierarchies, and a v2 one with no controller
// but hugetlb.
const char kHybridCgroup[] = "9:name=systemd:/\n8:pids:/\n4:memory:/process_api/7c1e\n2:cpuacct:/\n1:cpu:/\n0::/\n";
const char kHybridMounts[] =
    "30 25 0:26 / /sys/fs/cgroup/cpuacct rw,relatime - cgroup cgroup rw,cpuacct\n"
    "31 25 0:27 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
    "32 25 0:28 / /sys/fs/cgroup/pids rw,relatime - cgroup cgroup rw,pids\n"
    "33 25 0:29 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n"
    "34 25 8:1 / /work rw,relatime shared:1 - ext4 /dev/vda rw\n";
const char kV2Mounts[] = "25 1 0:24 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";

TEST(CgroupFiles, ProcCgroupGivesEachHierarchysControllersAndPath) {
    std::vector<run::CgroupLine> lines = run::parseProcCgroup(kHybridCgroup);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].controllers, std::vector<std::string>{"name=systemd"});
    EXPECT_EQ(lines[2].controllers, std::vector<std::string>{"memory"});
    EXPECT_EQ(lines[2].path, "/process_api/7c1e");
    EXPECT_TRUE(lines[5].controllers.empty());
    EXPECT_EQ(lines[5].path, "/");
    std::vector<run::CgroupLine> comounted = run::parseProcCgroup("3:cpu,cpuacct:/a\nbroken\n");
    ASSERT_EQ(comounted.size(), 1u);
    EXPECT_EQ(comounted[0].controllers, (std::vector<std::string>{"cpu", "cpuacct"}));
}

TEST(CgroupFiles, MountInfoKeepsCgroupFilesystemsAlone) {
    std::vector<run::CgroupMount> mounts = run::parseMountInfo(kHybridMounts);
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[1].point, "/sys/fs/cgroup/memory");
    EXPECT_EQ(mounts[1].root, "/");
    EXPECT_FALSE(mounts[1].v2);
    EXPECT_EQ(mounts[1].options, (std::vector<std::string>{"rw", "memory"}));
    EXPECT_TRUE(mounts[3].v2);
}

TEST(CgroupFiles, KeyedValueReadsOneLineOrZero) {
    const char stat[] = "usage_usec 2500123\nuser_usec 2400000\nsystem_usec 100123\n";
    EXPECT_EQ(run::keyedValue(stat, "user_usec"), 2400000);
    EXPECT_EQ(run::keyedValue("oom_kill_disable 0\nunder_oom 0\noom_kill 2\n", "oom_kill"), 2);
    EXPECT_EQ(run::keyedValue("low 0\nhigh 0\n", "oom_kill"), 0);
}

/*
 * A host as chooseCgroupSite sees it: the texts of /proc/self/cgroup and
 * /proc/self/mountinfo, the files it reads, and the paths it may write.
 */
struct SiteCase {
    const char *host;
    std::string procCgroup, mounts;
    std::map<std::string, std::string> files;
    std::set<std::string> writable;
    run::CgroupMode mode;
    std::vector<std::string> parents;
};

class CgroupSiteTest : public ::testing::TestWithParam<SiteCase> {};

TEST_P(CgroupSiteTest, ChoosesTheModeThatTheHostAllows) {
    const SiteCase &c = GetParam();
    run::CgroupHost host = {[&](const std::string &path) {
                                auto file = c.files.find(path);
                                return file == c.files.end() ? std::string() : file->second;
                            },
                            [&](const std::string &path) { return c.writable.count(path) != 0; }};
    run::CgroupSite site = run::chooseCgroupSite(c.procCgroup, c.mounts, host);
    EXPECT_EQ(site.mode, c.mode) << c.host;
    EXPECT_EQ(site.parents, c.parents) << c.host;
}

const std::string kUser = "/sys/fs/cgroup/user.slice/user-1000.slice/user@1000.service";

INSTANTIATE_TEST_SUITE_P(
    Hosts, CgroupSiteTest,
    ::testing::Values(
        SiteCase{
            "root with cgroup v1 (this machine)",
            kHybridCgroup,
            kHybridMounts,
            {{"/sys/fs/cgroup/unified/cgroup.subtree_control", ""}},
            {"/sys/fs/cgroup/memory/process_api/7c1e", "/sys/fs/cgroup/memory/process_api/7c1e/cgroup.procs",
             "/sys/fs/cgroup/pids", "/sys/fs/cgroup/pids/cgroup.procs", "/sys/fs/cgroup/cpuacct",
             "/sys/fs/cgroup/cpuacct/cgroup.procs", "/sys/fs/cgroup/unified", "/sys/fs/cgroup/unified/cgroup.procs"},
            run::CgroupMode::kV1,
            {"/sys/fs/cgroup/memory/process_api/7c1e", "/sys/fs/cgroup/pids", "/sys/fs/cgroup/cpuacct"}},
        SiteCase{"ordinary user with cgroup v1: nothing to write",
                 kHybridCgroup,
                 kHybridMounts,
                 {},
                 {},
                 run::CgroupMode::kNone,
                 {}},
        SiteCase{"root in the root cgroup of cgroup v2",
                 "0::/\n",
                 kV2Mounts,
                 {{"/sys/fs/cgroup/cgroup.subtree_control", "cpuset cpu io memory pids\n"}},
                 {"/sys/fs/cgroup", "/sys/fs/cgroup/cgroup.procs"},
                 run::CgroupMode::kV2,
                 {"/sys/fs/cgroup"}},
        SiteCase{
            "root in a service: its slice, the nearest with memory and pids",
            "0::/system.slice/grader.service\n",
            kV2Mounts,
            {{"/sys/fs/cgroup/system.slice/cgroup.subtree_control", "memory pids\n"}},
            {"/sys/fs/cgroup/system.slice/grader.service", "/sys/fs/cgroup/system.slice/grader.service/cgroup.procs",
             "/sys/fs/cgroup/system.slice", "/sys/fs/cgroup/system.slice/cgroup.procs"},
            run::CgroupMode::kV2,
            {"/sys/fs/cgroup/system.slice"}},
        SiteCase{"ordinary user with systemd's delegation",
                 "0::/user.slice/user-1000.slice/user@1000.service/app.slice/term.scope\n",
                 kV2Mounts,
                 {{kUser + "/app.slice/cgroup.subtree_control", "cpu memory pids\n"},
                  {kUser + "/cgroup.subtree_control", "cpu memory pids\n"}},
                 {kUser + "/app.slice/term.scope", kUser + "/app.slice/term.scope/cgroup.procs", kUser + "/app.slice",
                  kUser + "/app.slice/cgroup.procs", kUser, kUser + "/cgroup.procs"},
                 run::CgroupMode::kV2,
                 {kUser + "/app.slice"}},
        SiteCase{"ordinary user delegated no memory controller",
                 "0::/user.slice/user-1000.slice/user@1000.service/app.slice/term.scope\n",
                 kV2Mounts,
                 {{kUser + "/app.slice/cgroup.subtree_control", "cpu pids\n"},
                  {kUser + "/cgroup.subtree_control", "cpu pids\n"}},
                 {kUser + "/app.slice", kUser + "/app.slice/cgroup.procs", kUser, kUser + "/cgroup.procs"},
                 run::CgroupMode::kNone,
                 {}},
        SiteCase{"ordinary user in a login session, outside the delegated subtree",
                 "0::/user.slice/user-1000.slice/session-3.scope\n",
                 kV2Mounts,
                 {{"/sys/fs/cgroup/user.slice/user-1000.slice/cgroup.subtree_control", "memory pids\n"}},
                 {},
                 run::CgroupMode::kNone,
                 {}},
        SiteCase{"a container whose mount shows its own cgroup as the root",
                 "0::/docker/abc/job\n",
                 "40 1 0:30 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
                 {{"/sys/fs/cgroup/job/cgroup.subtree_control", "memory pids\n"}},
                 {"/sys/fs/cgroup/job", "/sys/fs/cgroup/job/cgroup.procs"},
                 run::CgroupMode::kV2,
                 {"/sys/fs/cgroup/job"}}));

// Runs script in a writable sandbox, as a compile is run, under 1 GiB for
// the whole sandbox and cpuSeconds of CPU.
run::Child runForking(const std::string &script, int64_t cpuSeconds) {
    run::TempFolder temp("asignarprev-test");
    run::Limits limits = {30000, cpuSeconds, int64_t{2} << 30, 1 << 16};
    limits.groupBytes = int64_t{1} << 30;
    run::Job job = {{"python3", "-c", script}, limits};
    job.isolation = run::Isolation::kWritable;
    return run::runOne(job, temp.path);
}

bool grouped() { return run::sandboxLimitsMode() != run::CgroupMode::kNone; }

// Two children of 700 MiB each: under the 2 GiB a process, over the 1 GiB
// of the whole sandbox. The run ends a moment after both hold theirs at
// once, as each says through a pipe (a child that the memory limit ends
// never says it).
TEST(CgroupRuns, TwoChildrenOverTheSandboxsMemoryTogetherAreTheMemoryLimit) {
    run::Child child = runForking(
        "import os, time\n"
        "ready, said = os.pipe()\n"
        "for _ in range(2):\n"
        "    if os.fork() == 0:\n"
        "        held = b'x' * (700 << 20)\n"
        "        os.write(said, b'.')\n"
        "        time.sleep(15)\n"
        "        os._exit(0)\n"
        "heard = b''\n"
        "while len(heard) < 2:\n"
        "    heard += os.read(ready, 2)\n"
        "time.sleep(0.5)\n",
        20);
    if (grouped()) {
        EXPECT_EQ(child.limit, "memoria");
        EXPECT_LT(child.wallMs, 12000);
    } else {
        // Per process, each child is within its own limit: nothing fires.
        EXPECT_EQ(child.limit, "");
        EXPECT_EQ(child.status, 0);
    }
    EXPECT_TRUE(child.cgroup.dirs.empty());
}

// Children whose end is ignored: the kernel reaps them, and wait4 never sees
// their CPU. Their parent ends once both have ended, or after the seconds
// given.
const char kUnreapedSpinners[] =
    "import os, signal, time\n"
    "signal.signal(signal.SIGCHLD, signal.SIG_IGN)\n"
    "spinners = []\n"
    "for _ in range(2):\n"
    "    pid = os.fork()\n"
    "    if pid == 0:\n"
    "        end = time.process_time() + %s\n"
    "        while time.process_time() < end: sum(range(100000))\n"
    "        os._exit(0)\n"
    "    spinners.append(pid)\n"
    "def spins(pid):\n"
    "    try:\n"
    "        os.kill(pid, 0)\n"
    "        return True\n"
    "    except ProcessLookupError:\n"
    "        return False\n"
    "deadline = time.monotonic() + %s\n"
    "while time.monotonic() < deadline and any(spins(pid) for pid in spinners):\n"
    "    time.sleep(0.05)\n";

std::string spinners(const char *seconds, const char *sleep) {
    std::string script = kUnreapedSpinners;
    script.replace(script.find("%s"), 2, seconds);
    script.replace(script.find("%s"), 2, sleep);
    return script;
}

TEST(CgroupRuns, CpuOfUnreapedChildrenCountsInTheGroupsUsage) {
    run::Child child = runForking(spinners("1.5", "15"), 20);
    EXPECT_EQ(child.limit, "");
    if (grouped()) {
        EXPECT_GE(child.used.userUsec / 1000, 2900);
    }
    // What no one reaped is lost to wait4, and so to the run's CPU.
    EXPECT_LT(run::cpuMs(child), 1000);
}

TEST(CgroupRuns, CpuOfUnreapedChildrenMeetsTheCpuLimit) {
    run::Child child = runForking(spinners("1e9", "15"), 2);
    if (grouped()) {
        EXPECT_EQ(child.limit, "tiempo_cpu");
        EXPECT_LT(child.wallMs, 12000);
    } else {
        // Per process, each child meets its own CPU limit alone, and the run
        // ends as its first process does.
        EXPECT_EQ(child.limit, "");
        EXPECT_EQ(child.status, 0);
    }
}

// Whatever mode this host gives, a group is there while the sandbox runs
// and gone once it ended.
TEST(CgroupRuns, AGroupLivesAsLongAsItsSandbox) {
    run::TempFolder temp("asignarprev-test");
    run::Job job = {{"sleep", "30"}, run::kToolLimits};
    job.isolation = run::Isolation::kReadOnly;
    run::Child child = run::startChild(job, temp.path);
    EXPECT_EQ(child.cgroup.dirs.empty(), !grouped());
    std::vector<std::string> dirs = child.cgroup.dirs;
    for (const std::string &dir : dirs) EXPECT_TRUE(dir.empty() || std::filesystem::exists(dir)) << dir;
    run::killChild(child);
    for (const std::string &dir : dirs) EXPECT_FALSE(!dir.empty() && std::filesystem::exists(dir)) << dir;
}

}  // namespace
