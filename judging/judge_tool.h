// make judge and make ref: records the reference of this build, and judges a
// solution against the project's own, both measured side by side in rounds
// that verdicts::RoundPlan drives, as the grader's are. Every run is watched
// and read from outside, so the verdict is the grader's class of the run,
// whatever the solution did inside the judge's process.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "run/sandbox.h"
#include "verdicts/classify.h"
#include "verdicts/forgery.h"

namespace judging {

// Thrown to end make judge with status once every child has been killed and
// the temporary folder can go.
struct Ended {
    int status;
};

/*
 * Where make judge works: the build's kit and folder, the sandbox (or none,
 * where it cannot start here) and a private temporary folder.
 */
struct Setting {
    std::string kit;  // the build's asignarprev-build-judge
    std::string dir;  // the build folder: its judges/ and reference file
    std::string buildId;
    run::Isolation isolation;
    std::string temp;
    std::string kitContent;  // what the kit held when the setting was made (verdicts/kit)
};

// Returns the setting of the build's kit, folder and id, working in temp:
// sandboxed, or, where the sandbox cannot start here, not, saying so.
Setting settingOf(const std::string &kit, const std::string &dir, const std::string &buildId, const std::string &temp);

/*
 * One line of standard error that says how far the runs got, shown only on a
 * terminal and cleared before anything else is printed.
 */
struct ProgressLine {
    bool terminal = isatty(STDERR_FILENO) != 0;

    // Shows what is running and the last case or phase that out reached.
    void show(const std::string &what, const std::string &out) const;

    // Removes the line.
    void clear() const;
};

// Returns what make judge calls count rounds of kRounds from the first-th on,
// "Medicion 1 de 3" or "Medicion 2 a 3 de 3", or, for a round run again
// (none of kRounds), "Medicion repetida".
std::string roundsName(int first, int count, bool again);

// Returns make judge's warning line for each finding, "Advertencia: name:
// reason", the names (the submission's own symbols) escaped for a terminal.
std::vector<std::string> warningLines(const std::vector<verdicts::Finding> &findings);

// Returns make judge's line for outcome (verdicts::verdictLine), escaped for
// a terminal: its diagnostic may name the submission's own symbols.
std::string shownVerdictLine(const verdicts::Outcome &outcome);

// Returns the line make judge ends with when a call failed on path with
// the system's error, "path: reason", path escaped for a terminal: it may
// hold a submission's name.
std::string systemErrorLine(const std::string &path, int error);

// How many lines of each of a solution's own streams make judge shows.
constexpr size_t kOwnLinesShown = 20;

// Returns the lines that show what a solution itself wrote on stream (its
// standard output or error, named so), which is never the judge's: a
// heading that says whose they are and how many, then the first
// kOwnLinesShown of them, each after "  | " and escaped for a terminal,
// and how many more there are; none when it wrote nothing.
std::vector<std::string> ownOutputLines(const std::string &text, const std::string &stream);

// make ref: builds the judge of ownSolution and records its time as this
// build's reference. Ends (Ended) where it cannot.
void makeReference(const std::string &ownSolution, const Setting &setting, const ProgressLine &progress);

// make judge: judges solution against ownSolution, recording the reference
// first where this build has none, then, where it passed the checks (too
// slow or not), runs its extended checks, and returns make judge's status (1
// when they fail or it is too slow). Ends
// (Ended) early with the status of a judged run that fails, of a reference
// run that fails, or of a file that does not compile.
int judge(const std::string &ownSolution, const std::string &solution, int64_t wallSeconds, const Setting &setting,
          const ProgressLine &progress);

// make extra: runs the extended checks of solution with args in the sandbox,
// their output printed as it comes, and returns make extra's status: 0 for
// a passing run that the solution's object shows no forgery in, else the
// class's status, as make judge gives it (a failed check 1, sospechosa 5).
int extraChecks(const std::string &solution, const std::vector<std::string> &args, const Setting &setting);

}  // namespace judging
