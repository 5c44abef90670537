#include "run/files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace run {
namespace {

/*
 * The folders asked to be removed and the one thread that removes them, in
 * order: every removal asked for is done once pending is empty and removing
 * false. The thread starts with the first removal and lives as long as the
 * process; a folder is only handed to it once nothing else uses it.
 */
struct Remover {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::string> pending;
    bool removing = false;
    bool started = false;
};

// Never destroyed: its thread may still wait on it while statics go.
Remover &remover() {
    static Remover *theRemover = new Remover;
    return *theRemover;
}

void removeForever(Remover &remover) {
    std::unique_lock<std::mutex> held(remover.lock);
    while (true) {
        remover.changed.wait(held, [&] { return !remover.pending.empty(); });
        std::string path = std::move(remover.pending.front());
        remover.pending.pop_front();
        remover.removing = true;
        held.unlock();
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        held.lock();
        remover.removing = false;
        remover.changed.notify_all();
    }
}

// Starts the remover's thread with SIGINT and SIGTERM blocked, so that they
// reach the thread that turns them into an interrupt. Returns false when no
// thread could be had.
bool startRemover(Remover &remover) {
    sigset_t interrupts, old;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &interrupts, &old);
    bool started = true;
    try {
        std::thread([&remover] { removeForever(remover); }).detach();
    } catch (const std::system_error &) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return started;
}

}  // namespace

void removeInBackground(const std::string &path) {
    if (path.empty()) return;
    Remover &theRemover = remover();
    {
        std::lock_guard<std::mutex> held(theRemover.lock);
        if (theRemover.started || (theRemover.started = startRemover(theRemover))) {
            theRemover.pending.push_back(path);
            theRemover.changed.notify_all();
            return;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void awaitRemovals() {
    Remover &theRemover = remover();
    std::unique_lock<std::mutex> held(theRemover.lock);
    theRemover.changed.wait(held, [&] { return theRemover.pending.empty() && !theRemover.removing; });
}

bool readFile(const std::string &path, std::string &content) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    content = std::move(bytes);
    return true;
}

std::string readFile(const std::string &path) {
    std::string content;
    return readFile(path, content) ? content : "";
}

namespace {

// Returns the temporary file that path's content is written to first.
std::string temporaryOf(const std::string &path) { return path + ".tmp." + std::to_string(getpid()); }

// Writes content to the file at path; returns false (errno set) on failure,
// with no file left.
bool writeFile(const std::string &path, const std::string &content) {
    FILE *file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    if (std::fclose(file) == 0 && written) return true;
    int error = errno;
    std::remove(path.c_str());
    errno = error;
    return false;
}

// Removes the temporary files of files from first on.
void removeTemporaries(const std::vector<std::pair<std::string, std::string>> &files, size_t first) {
    for (size_t i = first; i < files.size(); ++i) std::remove(temporaryOf(files[i].first).c_str());
}

}  // namespace

bool writeWhole(const std::string &path, const std::string &content) { return !writeAllOrNone({{path, content}}); }

std::optional<WriteFailure> writeAllOrNone(const std::vector<std::pair<std::string, std::string>> &files) {
    for (size_t i = 0; i < files.size(); ++i) {
        if (!writeFile(temporaryOf(files[i].first), files[i].second)) {
            WriteFailure failure{files[i].first, errno};
            removeTemporaries(files, 0);
            return failure;
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (std::rename(temporaryOf(files[i].first).c_str(), files[i].first.c_str()) != 0) {
            WriteFailure failure{files[i].first, errno};
            removeTemporaries(files, i);
            return failure;
        }
    }
    return std::nullopt;
}

SharedFolderLock::SharedFolderLock(const std::string &path) {
    // A build may move an old kit's folder away between the resolving and
    // the lock; the link then names a newer one. A few tries always do.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        std::error_code error;
        std::filesystem::path resolved = std::filesystem::canonical(path, error);
        if (error) return;
        std::string folder = resolved.parent_path().string();
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        if (flock(fd, LOCK_SH) == 0 && fstat(fd, &held) == 0 && stat(folder.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino && std::filesystem::exists(resolved, error)) {
            fd_ = fd;
            file = resolved.string();
        } else {
            close(fd);
        }
    }
}

SharedFolderLock::~SharedFolderLock() {
    if (fd_ >= 0) close(fd_);
}
TempFolder::TempFolder(const char *prefix) {
    // A relative TMPDIR is taken from the folder the program started in:
    // every child starts in a folder of its own.
    std::filesystem::path root = std::filesystem::absolute(std::filesystem::temp_directory_path());
    std::string pattern = (root / (std::string(prefix) + ".XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr && chmod(pattern.c_str(), 0711) == 0) path = pattern;
}

TempFolder::~TempFolder() {
    awaitRemovals();
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

}  // namespace run
