// asignarprev-grade: grades a folder of submissions and writes its reports.
#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "grade.h"
#include "html.h"
#include "reports.h"
#include "sandbox.h"
#include "submissions.h"

namespace fs = std::filesystem;

namespace {

// Removes the grading's temporary folder however grading ends.
struct TempRoot {
    std::string path;
    TempRoot() {
        std::string pattern = (fs::temp_directory_path() / "asignarprev-grade.XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempRoot() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

/*
 * Where the reports go; an empty path writes none.
 */
struct ReportFiles {
    std::string json, csv, junit, html;
};

void addReportOptions(CLI::App &app, ReportFiles &files) {
    app.add_option("--json", files.json, "Informe JSON");
    app.add_option("--csv", files.csv, "Informe CSV");
    app.add_option("--junit", files.junit, "Informe JUnit XML");
    app.add_option("--html", files.html, "Informe HTML");
}

// Writes every report asked for; returns 1 when one cannot be written.
int writeReports(const grading::GradeReport &report, const ReportFiles &files) {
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

// asignarprev-grade merge A.json B.json ...: one report from the shards'.
// Reports that cannot be merged are refused with one line and status 2.
int merge(int argc, char **argv) {
    CLI::App app{"Une los informes JSON de varias partes de una calificacion"};
    std::vector<std::string> inputs;
    ReportFiles files;
    bool partial = false;
    app.add_option("INFORMES", inputs, "Informes JSON de las partes")->required();
    app.add_flag("--parcial", partial, "Une aunque falten partes, en un informe que dice que es parcial");
    addReportOptions(app, files);
    CLI11_PARSE(app, argc, argv);
    grading::GradeReport merged;
    try {
        std::vector<grading::GradeReport> reports;
        for (const std::string &input : inputs) {
            std::error_code error;
            if (!fs::is_regular_file(input, error)) throw std::runtime_error(input + ": no existe el informe");
            try {
                reports.push_back(grading::fromJson(grading::readWhole(input)));
            } catch (const std::exception &e) {
                throw std::runtime_error(input + ": " + e.what());
            }
        }
        merged = grading::mergeReports(reports, partial);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "asignarprev-grade merge: %s\n", e.what());
        return 2;
    }
    std::fputs(grading::toTable(merged).c_str(), stdout);
    return writeReports(merged, files);
}

// asignarprev-grade --id: what every report of this build must match.
int identity(const std::string &kit) {
    TempRoot temp;
    if (temp.path.empty()) {
        std::perror("asignarprev-grade: carpeta temporal");
        return 1;
    }
    try {
        std::fputs(grading::gradingIdentity(kit, temp.path).c_str(), stdout);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "asignarprev-grade: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && std::string(argv[1]) == "merge") return merge(argc - 1, argv + 1);
    CLI::App app{"Califica una carpeta de entregas de asignarPrev"};
    app.footer("asignarprev-grade --id: lo que todo informe de esta compilacion debe compartir\n"
               "asignarprev-grade merge A.json B.json ...: une los informes de las partes");
    grading::GradeOptions options;
    // The cores this process may run on, as nproc counts them.
    cpu_set_t cores;
    options.jobs = sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(1, CPU_COUNT(&cores)) : 1;
    std::string self = fs::read_symlink("/proc/self/exe").parent_path().string();
    options.kit = self + "/asignarprev-build-judge";
    if (argc == 2 && std::string(argv[1]) == "--id") return identity(options.kit);
    options.ownSolution = ASIGNARPREV_OWN_SOLUTION;
    int32_t refMs = 0;
    std::string shard;
    ReportFiles files;
    const char *cacheHome = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    if (cacheHome != nullptr && *cacheHome != '\0') {
        options.cacheDir = std::string(cacheHome) + "/asignarprev-grade";
    } else if (home != nullptr && *home != '\0') {
        options.cacheDir = std::string(home) + "/.cache/asignarprev-grade";
    }
    app.add_option("DIR", options.dir, "Carpeta de entregas")->required();
    app.add_option("-j,--jobs", options.jobs, "Jueces a la vez")->check(CLI::PositiveNumber);
    app.add_option("--ref", refMs, "Tiempo de referencia en ms, en vez de medirlo")
        ->check(CLI::Range(1, INT32_MAX));
    app.add_option("--limite-tiempo", options.wallSeconds,
                   "Limite de tiempo real de cada juez, en segundos")
        ->check(CLI::PositiveNumber);
    addReportOptions(app, files);
    app.add_option("--shard", shard, "Califica solo la parte I de N (I/N), la misma en toda maquina");
    app.add_option("--cache", options.cacheDir, "Carpeta de los resultados guardados");
    app.add_flag("--de-nuevo", options.fresh, "Califica todo de nuevo, sin los resultados guardados");
    app.add_option("--kit", options.kit, "asignarprev-build-judge de la compilacion");
    CLI11_PARSE(app, argc, argv);
    if (refMs > 0) options.refMs = refMs;
    if (!shard.empty()) {
        char slash = 0, rest = 0;
        if (std::sscanf(shard.c_str(), "%d%c%d%c", &options.shardIndex, &slash, &options.shardCount,
                        &rest) != 3 ||
            slash != '/' || options.shardCount < 1 || options.shardIndex < 1 ||
            options.shardIndex > options.shardCount) {
            std::fprintf(stderr, "--shard debe ser I/N, con 1 <= I <= N: %s\n", shard.c_str());
            return 2;
        }
    }

    // The children run in folders of their own: every path they get is absolute.
    options.dir = fs::absolute(options.dir).string();
    options.kit = fs::absolute(options.kit).string();
    if (!options.cacheDir.empty()) options.cacheDir = fs::absolute(options.cacheDir).string();
    std::error_code error;
    if (!fs::is_directory(options.dir, error)) {
        std::fprintf(stderr, "No existe la carpeta de entregas: %s\n", options.dir.c_str());
        return 2;
    }
    TempRoot temp;
    if (temp.path.empty()) {
        std::perror("asignarprev-grade: carpeta temporal");
        return 1;
    }
    grading::installInterruptHandlers();
    bool terminal = isatty(STDERR_FILENO) != 0;
    int64_t startMs = 0;
    // A shard's lines name its share, so that the logs of a cluster say how
    // far each got.
    std::string share;
    if (options.shardCount > 1) {
        share = "[parte " + std::to_string(options.shardIndex) + "/" + std::to_string(options.shardCount) + "] ";
    }
    options.announce = [&](const std::string &phase) {
        std::fprintf(stderr, terminal ? "\r\033[K%s%s" : "%s%s\n", share.c_str(), phase.c_str());
    };
    auto progress = [&](int done, int total, int running, const grading::GradeRecord *record, bool kept) {
        if (!terminal) {
            std::fprintf(stderr, "%s[%d/%d] %s: %s%s\n", share.c_str(), done, total, record->name.c_str(),
                         record->verdict.c_str(), kept ? " (guardado)" : "");
            return;
        }
        if (startMs == 0) startMs = grading::nowMs();
        int64_t elapsed = grading::nowMs() - startMs;
        int64_t left = done > 0 ? elapsed * (total - done) / done / 1000 : 0;
        std::fprintf(stderr, "\r\033[K%s%d de %d, %d en curso, quedan unos %lld s", share.c_str(), done,
                     total, running, static_cast<long long>(left));
    };

    grading::GradeReport report;
    try {
        if (grading::findSubmissions(options.dir).empty()) {
            std::fprintf(stderr, "La carpeta %s no tiene entregas (.c, .cc, .cpp o .cxx)\n",
                         options.dir.c_str());
            return 2;
        }
        report = grading::gradeFolder(options, temp.path, progress);
    } catch (const grading::Interrupted &interrupted) {
        std::fputs("\nCalificacion interrumpida\n", stderr);
        return 128 + interrupted.signal;
    } catch (const fs::filesystem_error &e) {
        std::fprintf(stderr, "No se puede leer la carpeta de entregas: %s\n", e.what());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "asignarprev-grade: %s\n", e.what());
        return 1;
    }
    if (terminal) std::fputs("\n", stderr);
    std::fputs(grading::toTable(report).c_str(), stdout);
    return writeReports(report, files);
}
