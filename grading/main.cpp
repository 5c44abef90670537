// asignarprev-grade: grades a folder of submissions and writes its reports
// (grading/commands holds every command).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "grading/command_line.h"
#include "grading/commands.h"
#include "run/guard.h"
#include "run/queue.h"

namespace {

// The options that the command line leaves out.
grading::GradeOptions defaults() {
    grading::GradeOptions options;
    // The cores this process may run on, as nproc counts them.
    options.jobs = static_cast<int>(run::allowedCores().size());
    options.kit = run::programFolder() + "/asignarprev-build-judge";
    options.ownSolution = ASIGNARPREV_OWN_SOLUTION;
    const char *cacheHome = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    if (cacheHome != nullptr && *cacheHome != '\0') {
        options.cacheDir = std::string(cacheHome) + "/asignarprev-grade";
    } else if (home != nullptr && *home != '\0') {
        options.cacheDir = std::string(home) + "/.cache/asignarprev-grade";
    }
    return options;
}

}  // namespace

int main(int argc, char **argv) {
    grading::CommandLine line;
    try {
        line = grading::parseCommandLine({argv + 1, argv + argc}, defaults());
    } catch (const grading::UsageError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    if (!line.help.empty()) {
        std::fputs(line.help.c_str(), stdout);
        return 0;
    }
    if (line.merge) return grading::mergeCommand(line);
    if (line.similarityOnly) return grading::similarityCommand(line);
    if (line.gradescope) {
        const char *root = std::getenv("AUTOGRADER_ROOT");
        return grading::gradescopeCommand(line, root != nullptr && *root != '\0' ? root : "/autograder");
    }
    if (line.identity) return grading::identityCommand(line.options.kit);
    return grading::gradeCommand(line);
}
