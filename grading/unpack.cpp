#include "grading/unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "run/process.h"

namespace grading {
namespace fs = std::filesystem;

namespace {

// The zip's names are UTF-8: libarchive converts them to the locale's
// characters, which in the C locale fails, so each zip is read with the
// calling thread in C.UTF-8 (its LC_CTYPE alone), and put back after.
class Utf8Names {
  public:
    Utf8Names() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (locale_ != static_cast<locale_t>(nullptr)) previous_ = uselocale(locale_);
    }
    ~Utf8Names() {
        if (locale_ == static_cast<locale_t>(nullptr)) return;
        uselocale(previous_);
        freelocale(locale_);
    }
    Utf8Names(const Utf8Names &) = delete;
    Utf8Names &operator=(const Utf8Names &) = delete;

  private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

struct Closer {
    void operator()(archive *a) const { archive_read_free(a); }
};

// Returns the parts of name, a path inside the zip, or none (empty) when it
// would leave the folder: absolute, or with a "..".
std::vector<std::string> partsOf(const std::string &name) {
    std::vector<std::string> parts;
    if (name.empty() || name[0] == '/') return {};
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = std::min(name.find('/', start), name.size());
        std::string part = name.substr(start, end - start);
        if (part == "..") return {};
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Makes the folders of parts (all of them, or all but the last) under
// into; returns "" or why not.
std::string makeFolders(const fs::path &into, const std::vector<std::string> &parts, size_t count) {
    fs::path folder = into;
    for (size_t i = 0; i < count; ++i) {
        folder /= parts[i];
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
        struct stat status;
        // Only this function makes folders in into, and never a link.
        if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            return "una parte de su ruta es un archivo";
    }
    return "";
}

// Writes the entry's data to file, at most limit bytes, counting them in
// written; returns "" or why it was refused (the file then removed).
std::string writeData(archive *zip, const fs::path &file, int64_t limit, int64_t &written) {
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? "su nombre aparece dos veces" : std::strerror(errno);
    std::string why;
    int64_t size = 0;
    char buffer[64 * 1024];
    for (;;) {
        la_ssize_t got = archive_read_data(zip, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            why = std::string("no se puede leer: ") + archive_error_string(zip);
            break;
        }
        size += got;
        if (size > limit) {
            why = "descomprime más de " + std::to_string(limit >> 20) + " MiB, el límite de un archivo";
            break;
        }
        if (write(fd, buffer, static_cast<size_t>(got)) != got) {
            why = std::strerror(errno);
            break;
        }
    }
    close(fd);
    if (!why.empty()) unlink(file.c_str());
    written += why.empty() ? size : 0;
    return why;
}

}  // namespace

bool isZip(const fs::path &path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension == ".zip";
}

std::vector<std::pair<std::string, std::string>> unpackZip(const fs::path &archive, const fs::path &into,
                                                           const std::function<bool(const std::string &)> &wanted,
                                                           UnpackBudget &budget) {
    Utf8Names names;
    std::unique_ptr<struct archive, Closer> zip(archive_read_new());
    archive_read_support_format_zip(zip.get());
    if (archive_read_open_filename(zip.get(), archive.c_str(), 64 * 1024) != ARCHIVE_OK) {
        throw UnpackError(std::string("no es un zip que se pueda leer: ") + archive_error_string(zip.get()));
    }
    if (mkdir(into.c_str(), 0700) != 0)
        throw UnpackError(std::string("no se puede desempaquetar: ") + std::strerror(errno));
    std::vector<std::pair<std::string, std::string>> refused;
    int64_t entries = 0, written = 0;
    const int64_t fileLimit = run::kToolLimits.outputBytes;
    for (;;) {
        archive_entry *entry = nullptr;
        int status = archive_read_next_header(zip.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status < ARCHIVE_WARN) {
            throw UnpackError(std::string("el zip está dañado: ") + archive_error_string(zip.get()));
        }
        if (++entries > std::min(kZipEntries, budget.entries)) {
            throw UnpackError("tiene más de " + std::to_string(std::min(kZipEntries, budget.entries)) +
                              " entradas: no se desempaqueta");
        }
        const char *pathname = archive_entry_pathname(entry);
        std::string name = pathname != nullptr ? pathname : "";
        std::vector<std::string> parts = partsOf(name);
        mode_t type = archive_entry_filetype(entry);
        std::string why;
        if (parts.empty()) {
            why = "su ruta sale de la carpeta: no se desempaqueta";
        } else if (type == AE_IFDIR) {
            why = makeFolders(into, parts, parts.size());
        } else if (type != AE_IFREG) {
            why = "es un enlace o un dispositivo, que no se desempaqueta";
        } else if (!wanted(parts.back())) {
            why = makeFolders(into, parts, parts.size() - 1);
        } else if (why = makeFolders(into, parts, parts.size() - 1); why.empty()) {
            fs::path file = into;
            for (const std::string &part : parts) file /= part;
            int64_t left = std::min(kZipBytes, budget.bytes) - written;
            why = writeData(zip.get(), file, std::min(fileLimit, left), written);
            if (!why.empty() && left < fileLimit && why.rfind("descomprime", 0) == 0) {
                throw UnpackError("descomprime más de " + std::to_string(std::min(kZipBytes, budget.bytes) >> 20) +
                                  " MiB: no se desempaqueta");
            }
        }
        if (!why.empty() && wanted(parts.empty() ? name : parts.back())) refused.emplace_back(name, why);
    }
    budget.bytes -= written;
    budget.entries -= entries;
    return refused;
}

}  // namespace grading
