// Whether the sandbox can start on this machine, asked before a grading or a
// make judge relies on it.
#pragma once

#include <string>

namespace run {

// Returns "" when a sandboxed, guarded child starts and ends well on this
// machine below tempRoot, where installGuard put the guard, and otherwise
// one line that says why and what to do.
std::string checkSandbox(const std::string &tempRoot);

}  // namespace run
