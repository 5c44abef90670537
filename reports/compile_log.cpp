#include "reports/compile_log.h"

#include <sstream>

namespace reports {
namespace {

// Whether c ends a path in a compiler's message: a blank, a separator, or a
// quote (ASCII, or the first byte of a typographic one in UTF-8).
bool endsPath(char c) { return std::string(" \t\n:,;()'\"`\xE2").find(c) != std::string::npos; }

// Whether a path may start at byte at of log: after what ends one, or after
// a typographic quote (three bytes in UTF-8, E2 80 and one more).
bool startsPath(const std::string &log, size_t at) {
    return at == 0 || endsPath(log[at - 1]) || (at >= 3 && log.compare(at - 3, 2, "\xE2\x80") == 0);
}

// Returns whether the path at byte at of log, relative, passes through a
// judge's temporary build folder (judges/.build.XXXXXX/), whose name changes
// with every grading.
bool inTemporaryBuild(const std::string &log, size_t at) {
    size_t end = at;
    while (end < log.size() && !endsPath(log[end])) ++end;
    std::string path = "/" + log.substr(at, end - at);
    return path.find("/.build.") != std::string::npos && path.find('/', path.find("/.build.") + 1) != std::string::npos;
}

}  // namespace

std::string relativeCompileLog(const std::string &log, const std::string &folder) {
    std::string prefix = folder + "/", kept;
    for (size_t at = 0; at < log.size();) {
        bool starts = startsPath(log, at);
        if (starts && log.compare(at, prefix.size(), prefix) == 0) {
            at += prefix.size();
        } else if (starts && log.compare(at, 2, "./") == 0) {
            at += 2;
        } else if (starts && (log[at] == '/' || inTemporaryBuild(log, at))) {
            size_t end = at;
            while (end < log.size() && !endsPath(log[end])) ++end;
            size_t slash = log.rfind('/', end - 1);
            at = slash + 1;
        } else {
            kept += log[at++];
        }
    }
    return kept;
}

bool namesALinkFailure(const std::string &line) {
    return line.find("multiple definition of") != std::string::npos ||
           line.find("undefined reference to") != std::string::npos;
}

bool namesAFailure(const std::string &line) {
    return line.find("error") != std::string::npos || namesALinkFailure(line);
}

std::string firstErrorLine(const std::string &log) {
    std::istringstream lines(log);
    std::string line, first;
    while (std::getline(lines, line)) {
        if (namesAFailure(line)) return line;
        if (first.empty()) first = line;
    }
    return first;
}

}  // namespace reports
