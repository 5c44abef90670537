// Finding the submissions in a folder exported by a learning platform.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace grading {

/*
 * One submission. A solution file directly in the folder is named by its file
 * name; a subfolder (at any depth) that directly holds exactly one solution
 * file is named by its path below the folder. Submissions without a file
 * (file empty, reason set): a subfolder that holds several, a first-level one
 * with none at any depth, and every entry that is not followed or not read:
 * a symbolic link (to a file, a folder or nothing), a folder or a solution
 * file that cannot be read, a solution name that is not a regular file, and
 * a solution file with more than one hard link or larger than a file may
 * grow in the sandbox (run::kToolLimits), refused before it is read.
 */
struct Submission {
    std::string name;            // file name or path below the folder
    std::filesystem::path file;  // the solution file, or empty
    std::string reason;          // why there is no file, or empty
};

// Returns whether path names a solution file: .c, .cc, .cpp or .cxx.
bool isSolutionFile(const std::filesystem::path &path);

// Returns the submissions of dir sorted by name, reading nothing outside
// dir; throws std::filesystem::filesystem_error when dir itself cannot be
// read. No entry below it stops the search.
std::vector<Submission> findSubmissions(const std::filesystem::path &dir);

}  // namespace grading
