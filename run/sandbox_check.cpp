#include "run/sandbox_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "run/guard.h"
#include "run/parse.h"
#include "run/queue.h"

namespace run {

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
    job.guard = Guard::kPlain;
    Child probe = runOne(job, tempRoot);
    if (probe.status == 0) return "";
    std::string reason = firstLine(probe.err);
    if (reason.rfind(kGuardProgram, 0) == 0) return reason + ": hace falta Linux 5.3 o posterior";
    return "el aislamiento no arranca (" + (reason.empty() ? "estado " + std::to_string(probe.status) : reason) +
           "): hacen falta espacios de nombres de usuario (sysctl kernel.unprivileged_userns_clone=1, "
           "o un contenedor que los permita)";
}

}  // namespace run
