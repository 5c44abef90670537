// asignarprev-grade: grades a folder of submissions and writes its reports.
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child.h"
#include "command_line.h"
#include "grade.h"
#include "html.h"
#include "reports.h"
#include "sandbox.h"
#include "submissions.h"

namespace fs = std::filesystem;

namespace {

// Writes every report asked for; returns 1 when one cannot be written.
int writeReports(const grading::GradeReport &report, const grading::ReportFiles &files) {
    int status = 0;
    auto write = [&](const std::string &path, const std::string &content) {
        if (path.empty() || grading::writeWhole(path, content)) return;
        std::perror(path.c_str());
        status = 1;
    };
    write(files.json, grading::toJson(report));
    write(files.csv, grading::toCsv(report));
    write(files.junit, grading::toJunit(report));
    write(files.html, grading::toHtml(report));
    return status;
}

// Returns the report in the file at path; throws grading::UsageError, naming
// the file, when there is none or it holds something else.
grading::GradeReport readReport(const std::string &path) {
    std::error_code error;
    if (fs::is_directory(path, error)) throw grading::UsageError(path + " es una carpeta, no un informe");
    if (!fs::exists(path, error)) throw grading::UsageError("No existe el informe " + path);
    try {
        return grading::fromJson(grading::readWhole(path));
    } catch (const std::runtime_error &e) {
        throw grading::UsageError(path + ": " + e.what());
    }
}

// asignarprev-grade merge A.json B.json ...: one report from the shards'.
int merge(const grading::CommandLine &line) {
    std::vector<grading::GradeReport> reports;
    try {
        for (const std::string &input : line.inputs) reports.push_back(readReport(input));
    } catch (const grading::UsageError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    grading::GradeReport merged;
    try {
        merged = grading::mergeReports(reports);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "asignarprev-grade merge: %s\n", grading::printable(e.what()).c_str());
        return 1;
    }
    std::fputs(grading::toTable(merged).c_str(), stdout);
    return writeReports(merged, line.files);
}

// The options that the command line leaves out.
grading::GradeOptions defaults() {
    grading::GradeOptions options;
    // The cores this process may run on, as nproc counts them.
    cpu_set_t cores;
    options.jobs = sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(1, CPU_COUNT(&cores)) : 1;
    std::string self = fs::read_symlink("/proc/self/exe").parent_path().string();
    options.kit = self + "/asignarprev-build-judge";
    options.ownSolution = ASIGNARPREV_OWN_SOLUTION;
    const char *cacheHome = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    if (cacheHome != nullptr && *cacheHome != '\0') {
        options.cacheDir = std::string(cacheHome) + "/asignarprev-grade";
    } else if (home != nullptr && *home != '\0') {
        options.cacheDir = std::string(home) + "/.cache/asignarprev-grade";
    }
    return options;
}

}  // namespace

int main(int argc, char **argv) {
    grading::CommandLine line;
    try {
        line = grading::parseCommandLine({argv + 1, argv + argc}, defaults());
    } catch (const grading::UsageError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    if (!line.help.empty()) {
        std::fputs(line.help.c_str(), stdout);
        return 0;
    }
    if (line.merge) return merge(line);
    grading::GradeOptions &options = line.options;

    // The children run in folders of their own: every path they get is absolute.
    options.dir = fs::absolute(options.dir).string();
    options.kit = fs::absolute(options.kit).string();
    if (!options.cacheDir.empty()) options.cacheDir = fs::absolute(options.cacheDir).string();
    std::error_code error;
    if (!fs::is_directory(options.dir, error)) {
        std::fprintf(stderr, fs::exists(options.dir, error) ? "%s es un archivo, no una carpeta\n"
                                                            : "No existe la carpeta de entregas: %s\n",
                     options.dir.c_str());
        return 2;
    }
    outside::TempFolder temp("asignarprev-grade");
    if (temp.path.empty()) {
        std::perror("asignarprev-grade: carpeta temporal");
        return 1;
    }
    outside::installInterruptHandlers();
    bool terminal = isatty(STDERR_FILENO) != 0;
    int64_t startMs = 0;
    options.announce = [&](const std::string &phase) {
        std::fprintf(stderr, terminal ? "\r\033[K%s" : "%s\n", phase.c_str());
    };
    auto progress = [&](int done, int total, int running, const grading::GradeRecord *record, bool kept) {
        if (!terminal) {
            std::fprintf(stderr, "[%d/%d] %s: %s%s\n", done, total, grading::printable(record->name).c_str(),
                         record->verdict.c_str(), kept ? " (guardado)" : "");
            return;
        }
        if (startMs == 0) startMs = outside::nowMs();
        int64_t elapsed = outside::nowMs() - startMs;
        int64_t left = done > 0 ? elapsed * (total - done) / done / 1000 : 0;
        std::fprintf(stderr, "\r\033[K%d de %d, %d en curso, quedan unos %lld s", done, total, running,
                     static_cast<long long>(left));
    };

    grading::GradeReport report;
    try {
        if (grading::findSubmissions(options.dir).empty()) {
            std::fprintf(stderr, "La carpeta %s no tiene entregas (.c, .cc, .cpp o .cxx)\n",
                         options.dir.c_str());
            return 2;
        }
        if (options.isolation != outside::Isolation::kNone) {
            if (std::string reason = outside::checkSandbox(temp.path); !reason.empty()) {
                std::fprintf(stderr, "No se puede aislar las entregas: %s; o califique sin aislamiento con "
                                     "--sin-aislamiento (los informes lo diran)\n", reason.c_str());
                return 1;
            }
        }
        report = grading::gradeFolder(options, temp.path, progress);
    } catch (const outside::Interrupted &interrupted) {
        std::fputs("\nCalificacion interrumpida\n", stderr);
        return 128 + interrupted.signal;
    } catch (const fs::filesystem_error &e) {
        std::fprintf(stderr, "No se puede leer la carpeta de entregas: %s\n", grading::printable(e.what()).c_str());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "asignarprev-grade: %s\n", grading::printable(e.what()).c_str());
        return 1;
    }
    if (terminal) std::fputs("\n", stderr);
    std::fputs(grading::toTable(report).c_str(), stdout);
    return writeReports(report, line.files);
}
