// A compiler's log as a student may see it: paths relative to their file.
#pragma once

#include <string>

namespace grading {

// Returns a compiler's log with its paths relative to the solution file,
// which lies in folder: that folder dropped from every path, "./" dropped
// before a name, and every other absolute path (the grader's build and
// temporary folders, headers, archives) cut to its last component.
std::string relativeCompileLog(const std::string &log, const std::string &folder);

}  // namespace grading
