// Whole files read and written, private temporary folders, and folders
// removed in the background.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace run {

// Reads the whole file at path into content; returns false when it cannot.
bool readFile(const std::string &path, std::string &content);

// Returns the whole content of the file at path, or "" when it cannot be read.
std::string readFile(const std::string &path);

// Writes content to path whole or not at all, through a temporary file in
// the same folder renamed over it, so that a concurrent reader sees the old
// file or the new one; returns false (errno set) on failure.
bool writeWhole(const std::string &path, const std::string &content);

// Where writing files failed: the path, and errno's value then.
struct WriteFailure {
    std::string path;
    int error;
};

// Writes each (path, content) whole, all or none: every content goes to a
// temporary file beside its path first, and only once all are written are
// they renamed over their paths. Returns none when all were written, or
// where it failed, with no temporary left.
std::optional<WriteFailure> writeAllOrNone(const std::vector<std::pair<std::string, std::string>> &files);

/*
 * A shared lock (flock) on the folder that holds the file that path names,
 * links resolved once, held until the object goes: a folder moved or removed
 * while it was being locked is resolved again from path. file is the
 * resolved path of the file whose folder is held, "" when none could be.
 */
class SharedFolderLock {
  public:
    std::string file;
    explicit SharedFolderLock(const std::string &path);
    ~SharedFolderLock();
    SharedFolderLock(const SharedFolderLock &) = delete;
    SharedFolderLock &operator=(const SharedFolderLock &) = delete;

  private:
    int fd_ = -1;
};

// Removes path and everything below it on a thread of its own, so that the
// caller goes on at once ("" is nothing to remove).
void removeInBackground(const std::string &path);

// Returns once every removal asked for so far is done.
void awaitRemovals();

/*
 * A private folder under the system's temporary one (TMPDIR, made absolute
 * against the current folder when relative), removed with everything
 * in it when the object goes, once the removals in the background are done;
 * path is "" when it could not be made. Others
 * may pass through it (never list it), so that a sandbox started under
 * another user can reach its own folder inside.
 */
struct TempFolder {
    std::string path;
    explicit TempFolder(const char *prefix);
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
};

}  // namespace run
