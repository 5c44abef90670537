// The guard's filter and the sandbox's mounts, through a probe that does one
// thing: what a plain and a sanitized run may do, and the line and status
// that a denied call ends the run with.
#include "run/guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/files.h"
#include "run/process.h"
#include "run/queue.h"

namespace {

/*
 * One thing the probe does, under guard and isolation, and how it ends:
 * denied names the call the guard ends it for, or is "" when the call is
 * let through; done says whether it then did what it tried.
 */
struct ProbeCase {
    const char *action;
    run::Guard guard;
    run::Isolation isolation;
    const char *denied;
    bool done;
};

class GuardProbe : public ::testing::TestWithParam<ProbeCase> {};

run::Child runProbe(const ProbeCase &c) {
    run::TempFolder temp("guard-test");
    run::installGuard(std::filesystem::path(ASIGNARPREV_GUARD).parent_path().string(), temp.path);
    run::Job job = {{"./guard-probe", c.action}, {20000, 20, 0, 1 << 20}, "", {ASIGNARPREV_GUARD_PROBE}};
    job.isolation = c.isolation;
    job.guard = c.guard;
    return run::runOne(job, temp.path);
}

TEST_P(GuardProbe, EndsTheRunForADeniedCallAndLetsTheRestThrough) {
    const ProbeCase &c = GetParam();
    run::Child child = runProbe(c);
    if (*c.denied != '\0') {
        EXPECT_EQ(child.signal, 31) << child.err;
        EXPECT_EQ(child.err, std::string(run::kDeniedCallPrefix) + c.denied + "\n");
        EXPECT_EQ(child.out, "");
    } else {
        EXPECT_EQ(child.signal, 0) << child.err;
        EXPECT_EQ(child.out, c.done ? "hecho\n" : "") << child.err;
        EXPECT_EQ(child.status, c.done ? 0 : 1) << child.err;
    }
}

constexpr run::Guard kPlain = run::Guard::kPlain;
constexpr run::Guard kSanitized = run::Guard::kSanitized;
constexpr run::Isolation kNone = run::Isolation::kNone;
constexpr run::Isolation kBox = run::Isolation::kReadOnly;

INSTANTIATE_TEST_SUITE_P(
    Calls, GuardProbe,
    ::testing::Values(
        ProbeCase{"nada", kPlain, kNone, "", true}, ProbeCase{"nada", kSanitized, kNone, "", true},
        ProbeCase{"vfork", kPlain, kNone, "vfork", false}, ProbeCase{"vfork", kSanitized, kNone, "vfork", false},
        ProbeCase{"fork", kPlain, kNone, "clone", false}, ProbeCase{"fork", kSanitized, kNone, "clone", false},
        ProbeCase{"syscall_fork", kPlain, kNone, "fork", false}, ProbeCase{"hilo", kPlain, kNone, "clone", false},
        ProbeCase{"hilo", kSanitized, kNone, "", true}, ProbeCase{"ptrace", kPlain, kNone, "ptrace", false},
        ProbeCase{"ptrace", kSanitized, kNone, "", true},
        ProbeCase{"escribible_y_ejecutable", kPlain, kNone, "mmap", false},
        ProbeCase{"escribible_y_ejecutable", kSanitized, kNone, "mmap", false},
        ProbeCase{"hacer_ejecutable", kPlain, kNone, "mprotect", false},
        ProbeCase{"memfd", kPlain, kNone, "memfd_create", false}, ProbeCase{"unshare", kPlain, kNone, "unshare", false},
        ProbeCase{"unshare", kSanitized, kNone, "unshare", false},
        // The two execs that start the program pass ("nada"); one after them
        // does not.
        ProbeCase{"exec", kPlain, kNone, "execve", false}, ProbeCase{"exec", kSanitized, kNone, "execve", false},
        ProbeCase{"sin_privilegios_nuevos", kPlain, kNone, "", true},
        ProbeCase{"filtro_por_prctl", kPlain, kNone, "prctl", false},
        ProbeCase{"filtro_propio", kPlain, kNone, "seccomp", false},
        ProbeCase{"filtro_propio", kSanitized, kNone, "seccomp", false},
        ProbeCase{"afinidad", kPlain, kNone, "sched_setaffinity", false},
        ProbeCase{"afinidad", kSanitized, kNone, "sched_setaffinity", false},
        ProbeCase{"io_uring", kPlain, kNone, "io_uring_setup", false},
        ProbeCase{"contadores", kPlain, kNone, "perf_event_open", false},
        ProbeCase{"llave", kPlain, kNone, "add_key", false}, ProbeCase{"llavero", kPlain, kNone, "keyctl", false},
        ProbeCase{"pedir_llave", kPlain, kNone, "request_key", false}));

INSTANTIATE_TEST_SUITE_P(
    SandboxMounts, GuardProbe,
    ::testing::Values(ProbeCase{"nada", kPlain, kBox, "", true}, ProbeCase{"vfork", kPlain, kBox, "vfork", false},
                      ProbeCase{"proc_mem", kPlain, kBox, "", false}, ProbeCase{"proc_mem", kSanitized, kBox, "", true},
                      ProbeCase{"dev_shm", kPlain, kBox, "", false}, ProbeCase{"dev_shm", kSanitized, kBox, "", false},
                      ProbeCase{"tmp", kPlain, kBox, "", false}, ProbeCase{"dev_null", kPlain, kBox, "", true},
                      ProbeCase{"exec", kPlain, kBox, "execve", false}));

// A compile may fork, but not make a user namespace of its own.
TEST(SandboxMounts, CompilesMayForkButMakeNoNestedUserNamespace) {
    run::TempFolder temp("guard-test");
    run::Job job = {{"sh", "-c", "/bin/true && unshare -U true"}, {20000, 20, 0, 1 << 20}};
    job.isolation = run::Isolation::kWritable;
    run::Child child = run::runOne(job, temp.path);
    EXPECT_NE(child.status, 0);
    EXPECT_NE(child.err.find("unshare"), std::string::npos) << child.err;
}

TEST(GuardedCommand, PutsTheGuardAndItsFilterBeforeTheProgram) {
    EXPECT_EQ(run::guardedCommand({"./juez", "12"}, run::Guard::kNone, "/g"),
              (std::vector<std::string>{"./juez", "12"}));
    EXPECT_EQ(run::guardedCommand({"./juez"}, run::Guard::kPlain, "/g"),
              (std::vector<std::string>{"/g", "--", "./juez"}));
    EXPECT_EQ(run::guardedCommand({"./juez"}, run::Guard::kSanitized, "/g"),
              (std::vector<std::string>{"/g", "--sanitizado", "--", "./juez"}));
}

}  // namespace
