// A compiler's log as a student may see it: paths relative to their file.
#pragma once

#include <string>

namespace reports {

// Returns a compiler's log with its paths relative to the solution file,
// which lies in folder: that folder dropped from every path, "./" dropped
// before a name, and every other absolute path (the grader's build and
// temporary folders, headers, archives), and every relative one through a
// judge's temporary build folder, cut to its last component.
std::string relativeCompileLog(const std::string &log, const std::string &folder);

// Returns whether line of a compile log is the linker's, naming a symbol
// that it could not link.
bool namesALinkFailure(const std::string &line);

// Returns whether line of a compile log says what failed: a compiler's
// error, or namesALinkFailure.
bool namesAFailure(const std::string &line);

// Returns the first line of log that namesAFailure, or its first line when
// none does.
std::string firstErrorLine(const std::string &log);

}  // namespace reports
