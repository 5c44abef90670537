// Zips unpacked safely: a platform's download given as the folder of
// submissions, and a zip that a student uploaded, into a folder of the
// grading's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace grading {

/*
 * What unpacking may still write, shared by every zip of a grading so that
 * a class of zips cannot fill the disk: bytes and entries left. A zip that
 * would take more than is left is refused whole.
 */
struct UnpackBudget {
    int64_t bytes = int64_t{1} << 30;
    int64_t entries = 200000;
};

// The most that one zip may hold: entries, and bytes written (each file at
// most a solution file's limit, run::kToolLimits' output).
constexpr int64_t kZipEntries = 20000;
constexpr int64_t kZipBytes = int64_t{256} << 20;

// Thrown for a zip refused whole; what() is its one line, without its name.
struct UnpackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/*
 * Unpacks into folder into (made here; it must not exist) every folder of
 * the zip at archive and every regular file whose name wanted takes, names
 * as the zip holds them (UTF-8 as the platforms write them). An entry is
 * refused, and listed with why, when its path leaves into (absolute, or a
 * ".." in it), it is a link or a device, it repeats a name, it cannot be
 * read (encrypted, damaged), or it holds more than a solution file may;
 * the zip is refused whole (UnpackError) when it cannot be opened, holds
 * more than kZipEntries or kZipBytes, or more than budget has left. Nothing
 * is written outside into, and no link is made.
 */
std::vector<std::pair<std::string, std::string>> unpackZip(const std::filesystem::path &archive,
                                                           const std::filesystem::path &into,
                                                           const std::function<bool(const std::string &)> &wanted,
                                                           UnpackBudget &budget);

// Returns whether path names a zip: ".zip", in any case.
bool isZip(const std::filesystem::path &path);

}  // namespace grading
