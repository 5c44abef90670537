// asignarprev-grade: grades a folder of submissions and writes its reports.
#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "feedback.h"
#include "grade.h"
#include "gradebook.h"
#include "gradescope.h"
#include "html.h"
#include "marks.h"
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
 * Where the reports go; an empty path writes none. canvasColumn is the
 * assignment's column in Canvas's gradebook.
 */
struct ReportFiles {
    std::string json, csv, junit, html, moodle, canvas, feedbackDir;
    std::string canvasColumn = "asignarPrev";
};

void addReportOptions(CLI::App &app, ReportFiles &files) {
    app.add_option("--json", files.json, "Informe JSON");
    app.add_option("--csv", files.csv, "Informe CSV");
    app.add_option("--junit", files.junit, "Informe JUnit XML");
    app.add_option("--html", files.html, "Informe HTML");
    app.add_option("--retroalimentacion", files.feedbackDir,
                   "Carpeta donde escribir un texto de retroalimentacion por entrega");
    app.add_option("--moodle", files.moodle, "Hoja de calificacion CSV para Moodle");
    app.add_option("--canvas", files.canvas, "Libro de calificaciones CSV para Canvas");
    app.add_option("--canvas-tarea", files.canvasColumn,
                   "Columna de la tarea en Canvas, como en su exportacion: \"Nombre (123456)\"");
}

// Adds --puntos, the policy file of the marks.
void addPolicyOption(CLI::App &app, std::string &policyFile) {
    app.add_option("--puntos", policyFile, "Archivo YAML con los puntos de cada veredicto");
}

// Returns the policy in policyFile, or the default one for ""; nullopt,
// after one line on standard error, for a file that cannot be used.
std::optional<grading::MarkPolicy> policyFrom(const std::string &policyFile) {
    if (policyFile.empty()) return grading::defaultPolicy();
    try {
        return grading::readPolicy(policyFile);
    } catch (const grading::PolicyError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return std::nullopt;
    }
}

// Writes every report asked for; returns 1 when one cannot be written.
int writeReports(const grading::GradeReport &report, const ReportFiles &files) {
    int status = 0;
    auto write = [&](const std::string &path, const std::string &content) {
        if (path.empty() || grading::writeWhole(path, content)) return;
        std::perror(path.c_str());
        status = 1;
    };
    auto writeBook = [&](const std::string &path, const grading::Gradebook &book) {
        write(path, book.csv);
        if (!path.empty() && book.leftOut > 0) {
            std::fprintf(stderr, "%s: %d entregas sin identificar, o de un estudiante con varias, no tienen fila\n",
                         path.c_str(), book.leftOut);
        }
    };
    write(files.json, grading::toJson(report));
    write(files.csv, grading::toCsv(report));
    write(files.junit, grading::toJunit(report));
    write(files.html, grading::toHtml(report));
    writeBook(files.moodle, grading::toMoodleWorksheet(report));
    writeBook(files.canvas, grading::toCanvasGradebook(report, files.canvasColumn));
    if (!files.canvas.empty() && files.canvasColumn.find(" (") == std::string::npos) {
        std::fprintf(stderr,
                     "%s: Canvas solo toma la columna de una tarea que lleva su id: --canvas-tarea \"%s (123456)\"\n",
                     files.canvas.c_str(), files.canvasColumn.c_str());
    }
    if (files.feedbackDir.empty()) return status;
    std::error_code error;
    if (!fs::create_directories(files.feedbackDir, error) && error) {
        std::fprintf(stderr, "%s: %s\n", files.feedbackDir.c_str(), error.message().c_str());
        return 1;
    }
    // The names are made safe: none leaves the folder.
    for (const auto &[name, text] : grading::feedbackFiles(report)) write(files.feedbackDir + "/" + name, text);
    return status;
}

// asignarprev-grade merge A.json B.json ...: one report from the shards'.
int merge(int argc, char **argv) {
    CLI::App app{"Une los informes JSON de varias partes de una calificacion"};
    std::vector<std::string> inputs;
    ReportFiles files;
    std::string policyFile;
    app.add_option("INFORMES", inputs, "Informes JSON de las partes")->required()->check(CLI::ExistingFile);
    addReportOptions(app, files);
    addPolicyOption(app, policyFile);
    CLI11_PARSE(app, argc, argv);
    std::optional<grading::MarkPolicy> policy = policyFrom(policyFile);
    if (!policy) return 2;
    grading::GradeReport merged;
    try {
        std::vector<grading::GradeReport> reports;
        for (const std::string &input : inputs) reports.push_back(grading::fromJson(grading::readWhole(input)));
        merged = grading::mergeReports(reports);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "asignarprev-grade merge: %s\n", e.what());
        return 1;
    }
    // The shards' marks stand unless a policy is given.
    if (!policyFile.empty()) grading::applyPolicy(*policy, merged);
    std::fputs(grading::toTable(merged).c_str(), stdout);
    return writeReports(merged, files);
}

/*
 * What grading and Gradescope's mode share: the grading's options as the
 * command line sets them, a given reference (0 for none) and the policy file.
 */
struct Judging {
    grading::GradeOptions options;
    int32_t refMs = 0;
    std::string policyFile;
};

// Adds the options of the judging: -j, --ref, --limite-tiempo, --kit, --puntos.
void addJudgingOptions(CLI::App &app, Judging &judging) {
    grading::GradeOptions &options = judging.options;
    // The cores this process may run on, as nproc counts them.
    cpu_set_t cores;
    options.jobs = sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(1, CPU_COUNT(&cores)) : 1;
    std::string self = fs::read_symlink("/proc/self/exe").parent_path().string();
    options.kit = self + "/asignarprev-build-judge";
    options.ownSolution = ASIGNARPREV_OWN_SOLUTION;
    app.add_option("-j,--jobs", options.jobs, "Jueces a la vez")->check(CLI::PositiveNumber);
    app.add_option("--ref", judging.refMs, "Tiempo de referencia en ms, en vez de medirlo")
        ->check(CLI::Range(1, INT32_MAX));
    app.add_option("--limite-tiempo", options.wallSeconds,
                   "Limite de tiempo real de cada juez, en segundos")
        ->check(CLI::PositiveNumber);
    app.add_option("--kit", options.kit, "asignarprev-build-judge de la compilacion");
    addPolicyOption(app, judging.policyFile);
}

// Grades judging.options.dir into report, showing progress on standard
// error; returns 0, or the status to end with after one line.
int gradeInto(Judging &judging, grading::GradeReport &report) {
    grading::GradeOptions &options = judging.options;
    if (judging.refMs > 0) options.refMs = judging.refMs;
    // The children run in folders of their own: every path they get is absolute.
    options.dir = fs::absolute(options.dir).string();
    options.kit = fs::absolute(options.kit).string();
    if (!options.cacheDir.empty()) options.cacheDir = fs::absolute(options.cacheDir).string();
    TempRoot temp;
    if (temp.path.empty()) {
        std::perror("asignarprev-grade: carpeta temporal");
        return 1;
    }
    grading::installInterruptHandlers();
    bool terminal = isatty(STDERR_FILENO) != 0;
    int64_t startMs = 0;
    options.announce = [&](const std::string &phase) {
        std::fprintf(stderr, terminal ? "\r\033[K%s" : "%s\n", phase.c_str());
    };
    auto progress = [&](int done, int total, int running, const grading::GradeRecord *record, bool kept) {
        if (!terminal) {
            std::fprintf(stderr, "[%d/%d] %s: %s%s\n", done, total, record->name.c_str(),
                         record->verdict.c_str(), kept ? " (guardado)" : "");
            return;
        }
        if (startMs == 0) startMs = grading::nowMs();
        int64_t elapsed = grading::nowMs() - startMs;
        int64_t left = done > 0 ? elapsed * (total - done) / done / 1000 : 0;
        std::fprintf(stderr, "\r\033[K%d de %d, %d en curso, quedan unos %lld s", done, total, running,
                     static_cast<long long>(left));
    };
    try {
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
    return 0;
}

// asignarprev-grade gradescope: grades the one submission of Gradescope's
// layout under AUTOGRADER_ROOT (by default /autograder) and writes its
// results/results.json.
int gradescope(int argc, char **argv) {
    CLI::App app{"Califica la entrega de Gradescope: AUTOGRADER_ROOT/submission (por omision /autograder)"};
    Judging judging;
    addJudgingOptions(app, judging);
    CLI11_PARSE(app, argc, argv);
    std::optional<grading::MarkPolicy> policy = policyFrom(judging.policyFile);
    if (!policy) return 2;
    const char *rootVariable = std::getenv("AUTOGRADER_ROOT");
    std::string root = rootVariable != nullptr && *rootVariable != '\0' ? rootVariable : "/autograder";
    judging.options.dir = root + "/submission";
    int64_t startMs = grading::nowMs();
    grading::GradeReport report;
    size_t found = 0;
    try {
        found = grading::findSubmissions(judging.options.dir).size();
    } catch (const fs::filesystem_error &) {
        // No folder to read is no submission.
    }
    if (found == 1) {
        int status = gradeInto(judging, report);
        if (status != 0) return status;
    } else {
        grading::GradeRecord none;
        none.name = "entrega";
        none.verdict = "sin_solucion";
        none.diagnostic = "la entrega debe tener un archivo .c, .cc, .cpp o .cxx, y tiene " + std::to_string(found);
        report.submissions.push_back(none);
    }
    grading::applyPolicy(*policy, report);
    std::fputs(grading::toTable(report).c_str(), stdout);
    std::string results = root + "/results";
    std::error_code error;
    fs::create_directories(results, error);
    std::string file = results + "/results.json";
    double seconds = static_cast<double>(grading::nowMs() - startMs) / 1000.0;
    if (!grading::writeWhole(file, grading::toGradescopeResults(report.submissions.at(0), *policy, seconds))) {
        std::perror(file.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && std::string(argv[1]) == "merge") return merge(argc - 1, argv + 1);
    if (argc >= 2 && std::string(argv[1]) == "gradescope") return gradescope(argc - 1, argv + 1);
    CLI::App app{"Califica una carpeta de entregas de asignarPrev"};
    Judging judging;
    grading::GradeOptions &options = judging.options;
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
    addJudgingOptions(app, judging);
    addReportOptions(app, files);
    app.add_option("--shard", shard, "Califica solo la parte I de N (I/N), la misma en toda maquina");
    app.add_option("--cache", options.cacheDir, "Carpeta de los resultados guardados");
    app.add_flag("--de-nuevo", options.fresh, "Califica todo de nuevo, sin los resultados guardados");
    CLI11_PARSE(app, argc, argv);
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
    std::optional<grading::MarkPolicy> policy = policyFrom(judging.policyFile);
    if (!policy) return 2;
    std::error_code error;
    if (!fs::is_directory(options.dir, error)) {
        std::fprintf(stderr, "No existe la carpeta de entregas: %s\n", fs::absolute(options.dir).c_str());
        return 2;
    }
    try {
        if (grading::findSubmissions(options.dir).empty()) {
            std::fprintf(stderr, "La carpeta %s no tiene entregas (.c, .cc, .cpp o .cxx)\n",
                         fs::absolute(options.dir).c_str());
            return 2;
        }
    } catch (const fs::filesystem_error &e) {
        std::fprintf(stderr, "No se puede leer la carpeta de entregas: %s\n", e.what());
        return 2;
    }
    grading::GradeReport report;
    int status = gradeInto(judging, report);
    if (status != 0) return status;
    grading::applyPolicy(*policy, report);
    std::fputs(grading::toTable(report).c_str(), stdout);
    return writeReports(report, files);
}
