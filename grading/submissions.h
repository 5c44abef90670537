// Finding the submissions in a folder exported by a learning platform.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace grading {

/*
 * One submission. A solution file directly in the folder is named by its file
 * name; a subfolder (at any depth) that directly holds solution files is
 * named by its path below the folder. Of several files of one submission (a
 * subfolder's, or one student's at the top of a platform's download without
 * folders) the one that defines asignarPrev and no main is the solution,
 * and the others are ungraded; where not exactly one does, a subfolder's
 * are candidates, of which a person chooses, and a download's stay
 * submissions of their own, of which the platform's rule or a person
 * chooses in the gradebook. Submissions without a file
 * (file empty, reason set): a subfolder with candidates, a first-level one
 * with none at any depth, and every entry that is not followed or not read:
 * a symbolic link (to a file, a folder or nothing), a folder or a solution
 * file that cannot be read, a solution name that is not a regular file, and
 * a solution file with more than one hard link or larger than a file may
 * grow in the sandbox (run::kToolLimits), refused before it is read, and
 * a zip's entry or a zip that is refused (grading/unpack).
 */
struct Submission {
    std::string name;                          // file name or path below the folder
    std::filesystem::path file;                // the solution file, or empty
    std::string reason;                        // why there is no file, or empty
    std::vector<std::string> ungraded = {};    // "file: why" of each file beside it that is not graded
    std::vector<std::string> candidates = {};  // the files of which a person must choose the solution
};

// Reads the solution file at path whole into bytes, making again on the
// file it reads the checks that findSubmissions made on the file it found
// (not a link, a regular file, one hard link, no larger than a file may grow
// in the sandbox), since the file may have changed since; returns "", or
// why it is not read, in the words of a Submission's reason.
std::string readSolution(const std::filesystem::path &path, std::string &bytes);

// Returns whether path names a solution file: .c, .cc, .cpp or .cxx.
bool isSolutionFile(const std::filesystem::path &path);

// Returns the submissions of dir sorted by name, reading nothing outside
// dir; throws std::filesystem::filesystem_error when dir itself cannot be
// read. No entry below it stops the search. With unpackRoot (a folder of
// the grading's own), dir may be a platform's download zip, or a folder
// that holds nothing but one (of no student's name), and every zip below it
// is unpacked there (a zip in a zip is not): a zip at the top is a
// student's folder, named by the zip's name; a deeper one's files are its
// folder's. A download zip refused whole throws UnpackError.
std::vector<Submission> findSubmissions(const std::filesystem::path &dir, const std::filesystem::path &unpackRoot = {});

// Returns dir as one student's submission (Gradescope's folder): its
// solution files at any depth, its zips unpacked into unpackRoot as a
// subfolder's are, chosen as a subfolder's are, named by the file graded,
// or "entrega" where a person must choose or there is none; every entry
// that is not read is listed as not graded, or is the submission where
// nothing else is. Throws std::filesystem::filesystem_error when dir itself
// cannot be read.
Submission findOneSubmission(const std::filesystem::path &dir, const std::filesystem::path &unpackRoot);

}  // namespace grading
