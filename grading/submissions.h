// Finding the submissions in a folder exported by a learning platform.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace grading {

/*
 * One submission. A solution file directly in the folder is named by its file
 * name; a subfolder (at any depth) that directly holds exactly one solution
 * file is named by its path below the folder. A subfolder that holds several,
 * or a first-level one with none at any depth, is a submission without a
 * file, and found lists what it holds.
 */
struct Submission {
    std::string name;                  // file name or path below the folder
    std::filesystem::path file;        // the solution file, or empty
    std::vector<std::string> found;    // solution files found, when file is empty
};

// Returns whether path names a solution file: .c, .cc, .cpp or .cxx.
bool isSolutionFile(const std::filesystem::path &path);

// Returns the submissions of dir sorted by name; throws
// std::filesystem::filesystem_error when dir cannot be read.
std::vector<Submission> findSubmissions(const std::filesystem::path &dir);

}  // namespace grading
