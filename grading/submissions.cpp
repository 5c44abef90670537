#include "submissions.h"

#include <algorithm>

namespace grading {
namespace fs = std::filesystem;

namespace {

// Returns the solution files below folder, at any depth, sorted.
std::vector<fs::path> solutionFilesBelow(const fs::path &folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && isSolutionFile(entry.path())) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Adds the submissions of one first-level subfolder: one per folder that
// directly holds exactly one solution file, named by that folder; one without
// a file for a folder that holds several; one without a file when the whole
// subfolder holds none.
void addFolder(const fs::path &root, const fs::path &folder, std::vector<Submission> &out) {
    std::vector<fs::path> files = solutionFilesBelow(folder);
    if (files.empty()) {
        out.push_back({fs::relative(folder, root).string(), {}, {}});
        return;
    }
    // Group the files by the folder that directly holds them.
    std::vector<std::pair<fs::path, std::vector<fs::path>>> byFolder;
    for (const fs::path &file : files) {
        if (byFolder.empty() || byFolder.back().first != file.parent_path()) {
            byFolder.push_back({file.parent_path(), {}});
        }
        byFolder.back().second.push_back(file);
    }
    std::sort(byFolder.begin(), byFolder.end());
    for (auto &[holder, held] : byFolder) {
        std::string name = fs::relative(holder, root).string();
        if (held.size() == 1) {
            out.push_back({name, held[0], {}});
        } else {
            std::vector<std::string> found;
            for (const fs::path &file : held) found.push_back(file.filename().string());
            out.push_back({name, {}, found});
        }
    }
}

}  // namespace

bool isSolutionFile(const fs::path &path) {
    std::string extension = path.extension().string();
    return extension == ".c" || extension == ".cc" || extension == ".cpp" || extension == ".cxx";
}

std::vector<Submission> findSubmissions(const fs::path &dir) {
    std::vector<Submission> out;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir)) {
        if (entry.is_directory()) {
            addFolder(dir, entry.path(), out);
        } else if (entry.is_regular_file() && isSolutionFile(entry.path())) {
            out.push_back({entry.path().filename().string(), entry.path(), {}});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Submission &a, const Submission &b) { return a.name < b.name; });
    return out;
}

}  // namespace grading
