#include "run/sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "run/queue.h"

namespace run {

const char kBoxDir[] = "/caja";

std::vector<std::string> sandboxCommand(const std::vector<std::string> &argv, const std::string &box, bool writable,
                                        const std::string &lang) {
    std::vector<std::string> command = {"bwrap",
                                        // A user, pids, network (loopback alone), IPC, host name and cgroups
                                        // of its own; it dies with its parent and cannot reach a terminal.
                                        "--unshare-user", "--unshare-pid", "--unshare-net", "--unshare-ipc",
                                        "--unshare-uts", "--unshare-cgroup", "--die-with-parent", "--new-session",
                                        // The namespace's first process is a shell that runs the program as
                                        // its child and waits for it: its CPU time then reaches the parent,
                                        // the program keeps the signals' usual ends (a first process ignores
                                        // those it does not handle), and what it leaves running dies with
                                        // the shell.
                                        "--as-pid-1", "--clearenv", "--setenv", "PATH", "/usr/bin:/bin", "--setenv",
                                        "HOME", "/tmp", "--setenv", "TMPDIR", "/tmp",
                                        // The system's programs and libraries, read-only; no /etc but what
                                        // the compilers' and the loader's links need.
                                        "--ro-bind", "/usr", "/usr", "--symlink", "usr/bin", "/bin", "--symlink",
                                        "usr/sbin", "/sbin", "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64",
                                        "/lib64", "--ro-bind-try", "/etc/alternatives", "/etc/alternatives",
                                        "--ro-bind-try", "/etc/ld.so.cache", "/etc/ld.so.cache", "--proc", "/proc",
                                        "--dev", "/dev", "--size", std::to_string(kSandboxTmpBytes), "--tmpfs", "/tmp",
                                        writable ? "--bind" : "--ro-bind", box, kBoxDir, "--chdir", kBoxDir};
    if (!lang.empty()) {
        size_t equals = lang.find('=');
        command.insert(command.begin() + 1, {"--setenv", lang.substr(0, equals), lang.substr(equals + 1)});
    }
    command.insert(command.end(), {"--", "/bin/sh", "-c", "\"$@\"; exit $?", "sh"});
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

std::string checkSandbox(const std::string &tempRoot) {
    const char *path = std::getenv("PATH");
    bool found = false;
    std::istringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && access((dir + "/bwrap").c_str(), X_OK) == 0) found = true;
    }
    if (!found) return "no esta bubblewrap (bwrap): instalelo con apt-get install bubblewrap";
    // Under root each sandbox runs as a user of its own, who must be able
    // to pass through every folder above its own.
    if (getuid() == 0) {
        for (std::filesystem::path dir = tempRoot; dir != dir.root_path(); dir = dir.parent_path()) {
            struct stat info;
            if (stat(dir.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) == 0) {
                return "la carpeta temporal " + dir.string() +
                       " no deja pasar a otros usuarios: use TMPDIR=/tmp o chmod o+x en ella";
            }
        }
    }
    Job job = {{"true"}, kToolLimits};
    job.isolation = Isolation::kReadOnly;
    Child probe = runOne(job, tempRoot);
    if (probe.status == 0) return "";
    std::string reason = probe.err.substr(0, probe.err.find('\n'));
    return "el aislamiento no arranca (" + (reason.empty() ? "estado " + std::to_string(probe.status) : reason) +
           "): hacen falta espacios de nombres de usuario (sysctl kernel.unprivileged_userns_clone=1, "
           "o un contenedor que los permita)";
}

}  // namespace run
