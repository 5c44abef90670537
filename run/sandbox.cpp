#include "run/sandbox.h"

#include <algorithm>
#include <string>
#include <vector>

namespace run {

const char kBoxDir[] = "/caja";

const char kGuardInBox[] = "/asignarprev-guard";

std::vector<std::string> sandboxCommand(const std::vector<std::string> &argv, const std::string &box, bool writable,
                                        const std::string &lang, const std::vector<std::string> &environment,
                                        Guard guard, const std::string &guardHost) {
    std::vector<std::string> command = {
        "bwrap",
        // A user, pids, network (loopback alone), IPC, host name and cgroups
        // of its own, and no user namespace below it; it dies with its
        // parent and cannot reach a terminal.
        "--unshare-user", "--unshare-pid", "--unshare-net", "--unshare-ipc", "--unshare-uts", "--unshare-cgroup",
        "--disable-userns", "--die-with-parent", "--new-session",
        // The namespace's first process runs the program as its child and
        // waits for it: its CPU time then reaches the parent, the program
        // keeps the signals' usual ends (a first process ignores those it
        // does not handle), and what it leaves running dies with it.
        "--as-pid-1", "--clearenv", "--setenv", "PATH", "/usr/bin:/bin", "--setenv", "HOME", "/tmp", "--setenv",
        "TMPDIR", "/tmp",
        // The system's programs and libraries, read-only; no /etc but what
        // the compilers' and the loader's links need.
        "--ro-bind", "/usr", "/usr", "--symlink", "usr/bin", "/bin", "--symlink", "usr/sbin", "/sbin", "--symlink",
        "usr/lib", "/lib", "--symlink", "usr/lib64", "/lib64", "--ro-bind-try", "/etc/alternatives",
        "/etc/alternatives", "--ro-bind-try", "/etc/ld.so.cache", "/etc/ld.so.cache",
        // Devices to read and write, but no file to create there.
        "--dev", "/dev", "--remount-ro", "/dev", "--size", std::to_string(kSandboxTmpBytes), "--tmpfs", "/tmp",
        writable ? "--bind" : "--ro-bind", box, kBoxDir, "--chdir", kBoxDir};
    // A guarded program gets nowhere to write a file it could map as code,
    // and no /proc/self/mem to write its own code through; the leak checker
    // of a sanitized one reads /proc, and its run gives no pass.
    if (guard != Guard::kNone) command.insert(command.end(), {"--remount-ro", "/tmp"});
    if (guard == Guard::kNone || guard == Guard::kSanitized || guard == Guard::kCheckedSanitized) {
        command.insert(command.end(), {"--proc", "/proc"});
    }
    // After --clearenv, which bubblewrap applies where it stands.
    auto clear = std::find(command.begin(), command.end(), "--clearenv") + 1;
    for (auto variable = environment.rbegin(); variable != environment.rend(); ++variable) {
        size_t equals = variable->find('=');
        clear = command.insert(clear, {"--setenv", variable->substr(0, equals), variable->substr(equals + 1)});
    }
    if (!lang.empty()) {
        size_t equals = lang.find('=');
        command.insert(command.begin() + 1, {"--setenv", lang.substr(0, equals), lang.substr(equals + 1)});
    }
    if (guard != Guard::kNone) {
        command.insert(command.end(), {"--ro-bind", guardHost, kGuardInBox, "--"});
        std::vector<std::string> guarded = guardedCommand(argv, guard, kGuardInBox);
        command.insert(command.end(), guarded.begin(), guarded.end());
        return command;
    }
    command.insert(command.end(), {"--", "/bin/sh", "-c", "\"$@\"; exit $?", "sh"});
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

}  // namespace run
