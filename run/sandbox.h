// The sandbox of every program that compiles or runs submitted code:
// bubblewrap's namespaces around a folder of its own, the system's /usr
// read-only, and nothing else of the machine.
#pragma once

#include <string>
#include <vector>

#include "run/guard.h"

namespace run {

// How a child runs: as the parent's plain child, or in the sandbox with its
// folder read-only (a judge run) or writable (a compile, a recorded reference).
enum class Isolation { kNone, kReadOnly, kWritable };

// Where the child's own folder is seen inside the sandbox, as its working
// directory.
extern const char kBoxDir[];

// The most processes a sandboxed child may have, and the size of its
// private temporary folder (also its HOME and TMPDIR).
constexpr long kSandboxProcesses = 64;
constexpr long long kSandboxTmpBytes = 64LL << 20;

// Where the guard program is seen inside the sandbox.
extern const char kGuardInBox[];

// Returns the bubblewrap command that runs argv in the sandbox, as the child
// of the namespace's first process (the guard program at guardHost under
// guard, or for Guard::kNone a shell; either ends as argv did, a signal as
// 128 plus its number), with the host folder box as its working directory
// kBoxDir, read-only unless writable, and an environment of PATH, HOME,
// TMPDIR, lang (LANG=..., or "" for none) and environment's NAME=value
// entries alone. /dev is read-only; /tmp is too for a guarded run, which
// also sees no /proc unless it is sanitized.
std::vector<std::string> sandboxCommand(const std::vector<std::string> &argv, const std::string &box, bool writable,
                                        const std::string &lang, const std::vector<std::string> &environment = {},
                                        Guard guard = Guard::kNone, const std::string &guardHost = "");

}  // namespace run
