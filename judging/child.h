// Runs a judge as a child process in a working directory of its own.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace judging {

/*
 * A judge run in progress or finished. While it runs, workDir is its private
 * working directory, which also receives its two streams; once finished, out
 * and err hold them and workDir is gone.
 */
struct JudgeRun {
    pid_t pid = -1;       // the child, or -1 once it has been waited for
    std::string workDir;  // fresh directory, removed by finishJudge
    int status = -1;      // exit status, or -1 when it died by a signal
    int signal = 0;       // the signal that ended it, or 0
    std::string out;      // its whole standard output
    std::string err;      // its whole standard error
    std::string refFile;  // what it left in tiempo-ref.txt, if anything
};

// Starts program with args in a new directory under the system's temporary
// one, standard input from /dev/null; exits 1 with a message if it cannot.
JudgeRun startJudge(const std::string &program, const std::vector<std::string> &args);

// Waits for run to end, collects its streams and removes its directory.
void finishJudge(JudgeRun &run);

// Ends a run that is no longer needed and cleans up after it.
void abandonJudge(JudgeRun &run);

// Returns the whole content of the file at path, or "" when it cannot be read.
std::string readFile(const std::string &path);

}  // namespace judging
