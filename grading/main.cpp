// asignarprev-grade: grades a folder of submissions and writes its reports.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>

#include "grade.h"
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

}  // namespace

int main(int argc, char **argv) {
    CLI::App app{"Califica una carpeta de entregas de asignarPrev"};
    grading::GradeOptions options;
    options.jobs = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    std::string self = fs::read_symlink("/proc/self/exe").parent_path().string();
    options.kit = self + "/asignarprev-build-judge";
    options.ownSolution = ASIGNARPREV_OWN_SOLUTION;
    int32_t refMs = 0;
    std::string json, csv, junit;
    app.add_option("DIR", options.dir, "Carpeta de entregas")->required();
    app.add_option("-j,--jobs", options.jobs, "Jueces a la vez")->check(CLI::PositiveNumber);
    app.add_option("--ref", refMs, "Tiempo de referencia en ms, en vez de medirlo")
        ->check(CLI::Range(1, INT32_MAX));
    app.add_option("--limite-tiempo", options.wallSeconds,
                   "Limite de tiempo real de cada juez, en segundos")
        ->check(CLI::PositiveNumber);
    app.add_option("--json", json, "Informe JSON");
    app.add_option("--csv", csv, "Informe CSV");
    app.add_option("--junit", junit, "Informe JUnit XML");
    app.add_option("--kit", options.kit, "asignarprev-build-judge de la compilacion");
    CLI11_PARSE(app, argc, argv);
    if (refMs > 0) options.refMs = refMs;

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
    auto progress = [&](int done, int total, int running, const grading::GradeRecord *record) {
        if (!terminal) {
            std::fprintf(stderr, "[%d/%d] %s: %s\n", done, total, record->name.c_str(),
                         record->verdict.c_str());
            return;
        }
        if (startMs == 0) startMs = grading::nowMs();
        int64_t elapsed = grading::nowMs() - startMs;
        int64_t left = done > 0 ? elapsed * (total - done) / done / 1000 : 0;
        std::fprintf(stderr, "\r%d de %d, %d en curso, quedan unos %lld s   ", done, total, running,
                     static_cast<long long>(left));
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

    int status = 0;
    auto write = [&](const std::string &path, const std::string &content) {
        if (path.empty() || grading::writeWhole(path, content)) return;
        std::perror(path.c_str());
        status = 1;
    };
    write(json, grading::toJson(report));
    write(csv, grading::toCsv(report));
    write(junit, grading::toJunit(report));
    return status;
}
