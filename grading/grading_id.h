// What a grading is: the build and rules its verdicts depend on, and the
// folder it grades. Shards of one grading agree on both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grading/submissions.h"

namespace grading {

// The grader's version: raised whenever a verdict rule changes in code
// rather than in one of the constants that graderRules() lists.
constexpr int kGraderVersion = 16;

// Returns the 64-bit FNV-1a hash of bytes: the same on every machine and build.
uint64_t stableHash(const std::string &bytes);

// Returns the grader's version and every rule and default limit that a
// verdict depends on, as one line of text.
std::string graderRules();

// Returns the build id of a grading: judgeBuild (the judge's flags, code and
// compilers) joined with a hash of graderRules().
std::string gradingBuild(const std::string &judgeBuild);

// Returns a hash of the names and files of every submission of a folder, so
// that shards of one folder agree and those of two folders differ.
std::string listingHash(const std::vector<Submission> &submissions);

}  // namespace grading
