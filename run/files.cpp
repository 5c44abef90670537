#include "run/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace run {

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

bool writeWhole(const std::string &path, const std::string &content) {
    std::string temporary = path + ".tmp." + std::to_string(getpid());
    FILE *file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr) return false;
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
TempFolder::TempFolder(const char *prefix) {
    // A relative TMPDIR is taken from the folder the program started in:
    // every child starts in a folder of its own.
    std::filesystem::path root = std::filesystem::absolute(std::filesystem::temp_directory_path());
    std::string pattern = (root / (std::string(prefix) + ".XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr && chmod(pattern.c_str(), 0711) == 0) path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

}  // namespace run
