#include "grading/submissions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "grading/definitions.h"
#include "reports/identity.h"
#include "run/files.h"
#include "run/process.h"

namespace grading {
namespace fs = std::filesystem;

namespace {

/*
 * What a walk found: the solution files by the folder that directly holds
 * them, and the entries that are submissions without a file.
 */
struct Found {
    std::map<fs::path, std::vector<fs::path>> files;
    std::vector<Submission> unread;
};

std::string unreadable(const std::string &why) { return "no se puede leer: " + why; }

// Returns why the regular file that fd holds is not taken, or "". A file
// with another name elsewhere may be one its owner never handed in (as root,
// one that only root may read), and one larger than a file may grow in the
// sandbox would be copied and hashed whole for nothing.
std::string refusal(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return unreadable(std::strerror(errno));
    if (status.st_nlink > 1) {
        return "tiene " + std::to_string(status.st_nlink) + " enlaces fisicos: un archivo con otros nombres no se lee";
    }
    int64_t limit = run::kToolLimits.outputBytes;
    if (status.st_size > limit) {
        return "mide " + std::to_string(status.st_size) + " bytes, mas que el limite de " +
               std::to_string(limit >> 20) + " MiB de un archivo";
    }
    return "";
}

// Returns "" when the file at path opens for reading and is taken, or why not.
std::string openFailure(const fs::path &path) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return unreadable(std::strerror(errno));
    std::string reason = refusal(fd);
    close(fd);
    return reason;
}

void walk(const fs::path &root, const fs::path &folder, Found &found);

// Adds the entry at path to found, without following it if it is a link.
void addEntry(const fs::path &root, const fs::path &path, Found &found) {
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    std::string reason;
    if (error) {
        reason = unreadable(error.message());
    } else if (fs::is_symlink(status)) {
        reason = "es un enlace simbólico, que no se sigue";
    } else if (fs::is_directory(status)) {
        walk(root, path, found);
        return;
    } else if (!isSolutionFile(path)) {
        return;
    } else if (!fs::is_regular_file(status)) {
        reason = "no es un archivo regular";
    } else {
        reason = openFailure(path);
    }
    if (reason.empty()) {
        found.files[path.parent_path()].push_back(path);
    } else {
        found.unread.push_back({path.lexically_relative(root).string(), {}, reason});
    }
}

// Adds every entry of folder, at any depth, to found.
void walk(const fs::path &root, const fs::path &folder, Found &found) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        addEntry(root, it->path(), found);
    }
    if (error) found.unread.push_back({folder.lexically_relative(root).string(), {}, unreadable(error.message())});
}

/*
 * What one submission's files define, as a lexer reads them (nothing is
 * compiled or run outside the sandbox): the candidates, which define
 * asignarPrev and no main, and the others, as "file: why" they are not
 * graded.
 */
struct Choice {
    std::vector<fs::path> candidates;
    std::vector<std::string> ungraded;
};

Choice choose(const std::vector<fs::path> &files) {
    Choice choice;
    for (const fs::path &file : files) {
        Definitions defined = definitionsIn(run::readFile(file.string()));
        if (defined.asignarPrev && !defined.main) {
            choice.candidates.push_back(file);
        } else {
            choice.ungraded.push_back(file.filename().string() + ": " +
                                      (defined.main ? "define main" : "no define asignarPrev"));
        }
    }
    return choice;
}

// Returns the submission of the folder name whose solution files are held:
// its one candidate, or none, with the candidates (every file, where none
// is) for a person.
Submission folderSubmission(const std::string &name, const std::vector<fs::path> &held) {
    if (held.size() == 1) return {name, held[0], ""};
    Choice choice = choose(held);
    if (choice.candidates.size() == 1) return {name, choice.candidates[0], "", choice.ungraded, {}};
    const std::vector<fs::path> &open = choice.candidates.empty() ? held : choice.candidates;
    std::vector<std::string> candidates;
    std::string names;
    for (const fs::path &file : open) {
        candidates.push_back(file.filename().string());
        names += (names.empty() ? "" : ", ") + file.filename().string();
    }
    return {
        name, {}, "varios archivos de solución: " + names + "; cuál se califica lo decide una persona", {}, candidates};
}

// Keeps, of the files at the top of the folder that one student of a
// platform sent, the candidates, each a submission that lists the others
// as ungraded; all of them where none is a candidate.
void chooseAtTop(std::vector<Submission> &out) {
    std::map<std::string, std::vector<size_t>> byStudent;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].file.empty() || out[i].file.filename() != out[i].name) continue;
        Identity identity = identify(out[i].name);
        if (!identity.platform.empty()) byStudent[identity.platform + " " + identity.studentId].push_back(i);
    }
    std::vector<bool> dropped(out.size(), false);
    for (const auto &[student, entries] : byStudent) {
        if (entries.size() < 2) continue;
        std::vector<fs::path> files;
        for (size_t i : entries) files.push_back(out[i].file);
        Choice choice = choose(files);
        if (choice.candidates.empty()) continue;
        for (size_t i : entries) {
            bool candidate = std::count(choice.candidates.begin(), choice.candidates.end(), out[i].file) != 0;
            dropped[i] = !candidate;
            if (candidate) out[i].ungraded = choice.ungraded;
        }
    }
    std::vector<Submission> kept;
    for (size_t i = 0; i < out.size(); ++i) {
        if (!dropped[i]) kept.push_back(std::move(out[i]));
    }
    out = std::move(kept);
}

}  // namespace

bool isSolutionFile(const fs::path &path) {
    std::string extension = path.extension().string();
    return extension == ".c" || extension == ".cc" || extension == ".cpp" || extension == ".cxx";
}

std::vector<Submission> findSubmissions(const fs::path &dir) {
    std::vector<Submission> out;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir)) {
        Found found;
        addEntry(dir, entry.path(), found);
        out.insert(out.end(), found.unread.begin(), found.unread.end());
        std::error_code error;
        bool folder = fs::is_directory(fs::symlink_status(entry.path(), error));
        if (folder && found.files.empty() && found.unread.empty()) {
            out.push_back({entry.path().filename().string(), {}, "no hay archivo de solución"});
        }
        for (auto &[holder, held] : found.files) {
            std::sort(held.begin(), held.end());
            if (!folder) {
                out.push_back({entry.path().filename().string(), held[0], ""});
            } else {
                out.push_back(folderSubmission(holder.lexically_relative(dir).string(), held));
            }
        }
    }
    chooseAtTop(out);
    std::sort(out.begin(), out.end(), [](const Submission &a, const Submission &b) { return a.name < b.name; });
    return out;
}

}  // namespace grading
