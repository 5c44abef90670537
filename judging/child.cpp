/*
 * Runs a program in a fresh temporary directory with its output and error going to files there,
 * then reads them back once the program ends. A JudgeRun carries the pid and directory from
 * startJudge to finishJudge or abandonJudge, one of which must follow to reap the child and remove
 * the directory. A failed mkdtemp, spawn or waitpid exits the whole process.
 */
#include "child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char **environ;

namespace judging {
namespace {

[[noreturn]] void failSystem(const char *what, int error) {
    std::fprintf(stderr, "asignarprev-judge: %s: %s\n", what, std::strerror(error));
    std::exit(1);
}

std::string makeWorkDir() {
    // mkdtemp overwrites the six X's in place, so pattern becomes the path of the created
    // directory.
    std::string pattern = (std::filesystem::temp_directory_path() / "asignarprev.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) failSystem("mkdtemp", errno);
    return pattern;
}

}  // namespace

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

JudgeRun startJudge(const std::string &program, const std::vector<std::string> &args) {
    JudgeRun run;
    run.workDir = makeWorkDir();
    std::string outPath = run.workDir + "/.salida";
    std::string errPath = run.workDir + "/.errores";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Applied in the child before exec, so a relative program path is looked up from workDir.
    posix_spawn_file_actions_addchdir_np(&actions, run.workDir.c_str());

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    int error = posix_spawn(&run.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) failSystem(program.c_str(), error);
    return run;
}

void finishJudge(JudgeRun &run) {
    int wstatus = 0;
    while (waitpid(run.pid, &wstatus, 0) < 0) {
        if (errno != EINTR) failSystem("waitpid", errno);
    }
    // Marks the child as reaped, so a later abandonJudge returns early instead of killing a reused
    // pid.
    run.pid = -1;
    if (WIFSIGNALED(wstatus)) {
        run.signal = WTERMSIG(wstatus);
    } else {
        run.status = WEXITSTATUS(wstatus);
    }
    // The three reads must precede remove_all, which deletes these files.
    run.out = readFile(run.workDir + "/.salida");
    run.err = readFile(run.workDir + "/.errores");
    run.refFile = readFile(run.workDir + "/tiempo-ref.txt");
    std::error_code ignored;
    std::filesystem::remove_all(run.workDir, ignored);
}

void abandonJudge(JudgeRun &run) {
    // With -1, kill would signal every process it may reach, and with 0 its own group.
    if (run.pid <= 0) return;
    kill(run.pid, SIGKILL);
    finishJudge(run);
}

}  // namespace judging
