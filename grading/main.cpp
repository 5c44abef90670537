// asignarprev-grade: grades a folder of submissions and writes its reports.
#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child.h"
#include "grade.h"
#include "html.h"
#include "reports.h"
#include "submissions.h"

namespace fs = std::filesystem;

namespace {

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
int merge(int argc, char **argv) {
    CLI::App app{"Une los informes JSON de varias partes de una calificacion"};
    std::vector<std::string> inputs;
    ReportFiles files;
    app.add_option("INFORMES", inputs, "Informes JSON de las partes")->required()->check(CLI::ExistingFile);
    addReportOptions(app, files);
    CLI11_PARSE(app, argc, argv);
    grading::GradeReport merged;
    try {
        std::vector<grading::GradeReport> reports;
        for (const std::string &input : inputs) reports.push_back(grading::fromJson(grading::readWhole(input)));
        merged = grading::mergeReports(reports);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "asignarprev-grade merge: %s\n", e.what());
        return 1;
    }
    std::fputs(grading::toTable(merged).c_str(), stdout);
    return writeReports(merged, files);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && std::string(argv[1]) == "merge") return merge(argc - 1, argv + 1);
    CLI::App app{"Califica una carpeta de entregas de asignarPrev"};
    grading::GradeOptions options;
    // The cores this process may run on, as nproc counts them.
    cpu_set_t cores;
    options.jobs = sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(1, CPU_COUNT(&cores)) : 1;
    std::string self = fs::read_symlink("/proc/self/exe").parent_path().string();
    options.kit = self + "/asignarprev-build-judge";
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
                   "Limite de tiempo de cada juez, en segundos: de CPU, y de tiempo real para el que no corre")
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
    outside::TempFolder temp("asignarprev-grade");
    if (temp.path.empty()) {
        std::perror("asignarprev-grade: carpeta temporal");
        return 1;
    }
    outside::installInterruptHandlers();
    bool terminal = isatty(STDERR_FILENO) != 0;
    options.announce = [&](const std::string &phase) {
        std::fprintf(stderr, terminal ? "\r\033[K%s" : "%s\n", phase.c_str());
    };
    auto progress = [&](const grading::ProgressState &state, const grading::GradeRecord *record, bool kept) {
        if (!terminal) {
            std::string when = kept && !record->judgedAt.empty()
                                   ? ": juzgada el " + record->judgedAt + " contra una referencia de " +
                                         std::to_string(record->referenceMs) + " ms"
                                   : "";
            std::fprintf(stderr, "[%d/%d] %s: %s%s%s\n", state.done, state.total, record->name.c_str(),
                         record->verdict.c_str(), kept ? " (guardado)" : "", when.c_str());
            return;
        }
        std::fprintf(stderr, "\r\033[K%d de %d, %d en curso, quedan unos %lld s", state.done, state.total,
                     state.running, static_cast<long long>(state.secondsLeft));
    };

    grading::GradeReport report;
    try {
        if (grading::findSubmissions(options.dir).empty()) {
            std::fprintf(stderr, "La carpeta %s no tiene entregas (.c, .cc, .cpp o .cxx)\n",
                         options.dir.c_str());
            return 2;
        }
        report = grading::gradeFolder(options, temp.path, progress);
    } catch (const outside::Interrupted &interrupted) {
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
