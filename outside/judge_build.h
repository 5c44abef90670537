// Building a judge around a solution file from outside: the compile as a
// sandboxed job with a copy of the build's kit and of the file alone, and
// the judge it built moved into a folder of judges kept by content.
#pragma once

#include <string>

#include "child.h"

namespace outside {

// Returns the job that builds, with kit (a build's asignarprev-build-judge,
// beside its archives/ and include/), the judge around solution, or with
// extra the extended checks.
Job compileJob(const std::string &kit, const std::string &solution, bool extra, Isolation isolation);

// Returns the path of the judge that a finished compile built, moved into
// judgesDir (or the one of the same key already there); throws
// std::runtime_error when there is none to move.
std::string installJudge(const Child &compile, const std::string &judgesDir);

}  // namespace outside
