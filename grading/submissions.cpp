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
#include "grading/unpack.h"
#include "reports/identity.h"
#include "reports/text.h"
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

/*
 * Where a search unpacks the zips it meets: a folder of the grading's own
 * (none: zips are not unpacked), a count that names each zip's folder in
 * it, and what unpacking may still write.
 */
struct Unpacking {
    fs::path root;
    int count = 0;
    UnpackBudget budget = {};
};

std::string unreadable(const std::string &why) { return "no se puede leer: " + why; }

const char kNotRegular[] = "no es un archivo regular";

// Returns the most a solution file may hold: what a file may grow to in the
// sandbox.
int64_t maxSolutionBytes() { return run::kToolLimits.outputBytes; }

std::string tooLarge(int64_t size) {
    return "mide " + std::to_string(size) + " bytes, más que el límite de " + std::to_string(maxSolutionBytes() >> 20) +
           " MiB de un archivo";
}

// Returns why the file that fd holds is not taken, or "". A file with
// another name elsewhere may be one its owner never handed in (as root, one
// that only root may read), and one larger than a file may grow in the
// sandbox would be copied and hashed whole for nothing.
std::string refusal(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return unreadable(std::strerror(errno));
    if (!S_ISREG(status.st_mode)) return kNotRegular;
    if (status.st_nlink > 1) {
        return "tiene " + std::to_string(status.st_nlink) + " enlaces fisicos: un archivo con otros nombres no se lee";
    }
    if (status.st_size > maxSolutionBytes()) return tooLarge(status.st_size);
    return "";
}

// Opens the file at path for reading, not through a link, and returns its
// descriptor when it is taken; else -1, with why not in reason.
int openTaken(const fs::path &path, std::string &reason) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    reason = fd < 0 ? unreadable(std::strerror(errno)) : refusal(fd);
    if (fd >= 0 && !reason.empty()) {
        close(fd);
        return -1;
    }
    return fd;
}

// Returns "" when the file at path opens for reading and is taken, or why not.
std::string openFailure(const fs::path &path) {
    std::string reason;
    int fd = openTaken(path, reason);
    if (fd >= 0) close(fd);
    return reason;
}

void walk(const fs::path &root, const fs::path &folder, Found &found, Unpacking &unpacking);

// Adds the solution files of the zip at path (below root) to found, as
// files of holder; its refused entries, and the zip itself when it is
// refused whole, are submissions without a file, named below the zip.
void addZip(const fs::path &root, const fs::path &path, const fs::path &holder, Found &found, Unpacking &unpacking) {
    fs::path into = unpacking.root / ("zip-" + std::to_string(++unpacking.count));
    std::string name = path.lexically_relative(root).string();
    // A zip in it is listed, not unpacked: zips nest no deeper than two.
    auto wanted = [](const std::string &file) { return isSolutionFile(file) || isZip(file); };
    try {
        for (const auto &[entry, why] : unpackZip(path, into, wanted, unpacking.budget)) {
            found.unread.push_back({name + "/" + entry, {}, why});
        }
    } catch (const UnpackError &e) {
        std::error_code ignored;
        fs::remove_all(into, ignored);
        found.unread.push_back({name, {}, std::string("el zip ") + e.what()});
        return;
    }
    // Only unpackZip wrote here: folders and regular files, no link.
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(into)) {
        if (!entry.is_regular_file()) continue;
        if (isZip(entry.path())) {
            std::string inner = name + "/" + entry.path().lexically_relative(into).string();
            found.unread.push_back({inner, {}, "es un zip dentro de otro, que no se desempaqueta"});
        } else {
            found.files[holder].push_back(entry.path());
        }
    }
}

// Adds the entry at path to found, without following it if it is a link.
void addEntry(const fs::path &root, const fs::path &path, Found &found, Unpacking &unpacking) {
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    std::string reason;
    if (error) {
        reason = unreadable(error.message());
    } else if (fs::is_symlink(status)) {
        reason = "es un enlace simbólico, que no se sigue";
    } else if (fs::is_directory(status)) {
        walk(root, path, found, unpacking);
        return;
    } else if (isZip(path) && !unpacking.root.empty() && fs::is_regular_file(status)) {
        reason = openFailure(path);
        if (reason.empty()) {
            // A zip at the top is a student's folder; deeper, its files are its folder's.
            addZip(root, path, path.parent_path() == root ? path : path.parent_path(), found, unpacking);
            return;
        }
    } else if (!isSolutionFile(path)) {
        return;
    } else if (!fs::is_regular_file(status)) {
        reason = kNotRegular;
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
void walk(const fs::path &root, const fs::path &folder, Found &found, Unpacking &unpacking) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        addEntry(root, it->path(), found, unpacking);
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
        reports::Identity identity = reports::identify(out[i].name);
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

std::string readSolution(const fs::path &path, std::string &bytes) {
    std::string reason;
    int fd = openTaken(path, reason);
    if (fd < 0) return reason;
    bytes.clear();
    char buffer[1 << 16];
    ssize_t got = 0;
    // One byte past the most tells a file that grew since it was looked at.
    while (static_cast<int64_t>(bytes.size()) <= maxSolutionBytes() &&
           ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))) {
        if (got > 0) bytes.append(buffer, static_cast<size_t>(got));
    }
    int error = errno;
    close(fd);
    if (got < 0) return unreadable(std::strerror(error));
    if (static_cast<int64_t>(bytes.size()) > maxSolutionBytes()) return tooLarge(static_cast<int64_t>(bytes.size()));
    return "";
}

Submission findOneSubmission(const fs::path &dir, const fs::path &unpackRoot) {
    Unpacking unpacking{unpackRoot};
    fs::create_directories(unpackRoot);
    Found found;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir)) addEntry(dir, entry.path(), found, unpacking);
    std::vector<fs::path> files;
    for (const auto &[holder, held] : found.files) files.insert(files.end(), held.begin(), held.end());
    std::sort(files.begin(), files.end());
    std::vector<std::string> unread;
    for (const Submission &entry : found.unread) unread.push_back(entry.name + ": " + entry.reason);
    if (files.empty() && found.unread.size() == 1) return found.unread[0];
    if (files.empty()) {
        std::string none = unread.empty() ? "y tiene 0" : "y ninguno se puede leer";
        return {"entrega", {}, "la entrega debe tener un archivo .c, .cc, .cpp o .cxx, " + none, unread};
    }
    Submission one = folderSubmission("entrega", files);
    if (!one.file.empty()) one.name = one.file.filename().string();
    one.ungraded.insert(one.ungraded.end(), unread.begin(), unread.end());
    return one;
}

bool isSolutionFile(const fs::path &path) {
    std::string extension = path.extension().string();
    return extension == ".c" || extension == ".cc" || extension == ".cpp" || extension == ".cxx";
}

std::vector<Submission> findSubmissions(const fs::path &dir, const fs::path &unpackRoot) {
    std::vector<Submission> out;
    Unpacking unpacking{unpackRoot};
    fs::path top = dir;
    std::error_code error;
    if (!unpackRoot.empty()) fs::create_directories(unpackRoot);
    if (!unpackRoot.empty() && fs::is_directory(fs::symlink_status(dir, error))) {
        // A folder that holds nothing but a zip of no student's name holds
        // the platform's download.
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(dir); it != fs::directory_iterator() && entries.size() < 2; ++it) {
            entries.push_back(it->path());
        }
        if (entries.size() == 1 && isZip(entries[0]) &&
            reports::identify(entries[0].filename().string()).platform.empty()) {
            top = entries[0];
        }
    }
    if (!unpackRoot.empty() && isZip(top) && fs::is_regular_file(fs::symlink_status(top, error))) {
        fs::path download = top;
        top = unpackRoot / "descarga";
        auto wanted = [](const std::string &file) { return isSolutionFile(file) || isZip(file); };
        for (const auto &[entry, why] : unpackZip(download, top, wanted, unpacking.budget)) {
            out.push_back({entry, {}, why});
        }
    }
    for (const fs::directory_entry &entry : fs::directory_iterator(top)) {
        Found found;
        addEntry(top, entry.path(), found, unpacking);
        out.insert(out.end(), found.unread.begin(), found.unread.end());
        fs::file_status status = fs::symlink_status(entry.path(), error);
        bool folder =
            fs::is_directory(status) || (!unpackRoot.empty() && isZip(entry.path()) && fs::is_regular_file(status));
        if (folder && found.files.empty() && found.unread.empty()) {
            out.push_back({entry.path().filename().string(), {}, "no hay archivo de solución"});
        }
        for (auto &[holder, held] : found.files) {
            std::sort(held.begin(), held.end());
            if (!folder) {
                out.push_back({entry.path().filename().string(), held[0], ""});
            } else {
                out.push_back(folderSubmission(holder.lexically_relative(top).string(), held));
            }
        }
    }
    chooseAtTop(out);
    std::sort(out.begin(), out.end(),
              [](const Submission &a, const Submission &b) { return reports::sortsBefore(a.name, b.name); });
    return out;
}

}  // namespace grading
