#include "grading/report_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <tuple>
#include <utility>

#include "reports/csv.h"
#include "reports/feedback.h"
#include "reports/html.h"
#include "reports/junit.h"
#include "reports/table.h"
#include "run/files.h"
#include "run/printable.h"

namespace grading {
namespace {

namespace fs = std::filesystem;

// Returns the one line that says why what (named in it) cannot be written
// in folder, making the folder first when it is missing, or "" when it can.
std::string folderProblem(const std::string &folder, const std::string &what) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return "No se puede escribir " + what + ": no se puede crear su carpeta, " + spanishError(error.value());
    if (access(folder.c_str(), W_OK | X_OK) != 0) return "No se puede escribir " + what + ": " + spanishError(errno);
    return "";
}

// Returns why the feedback cannot be written in dir, making it first, or ""
// when it can or none is asked for.
std::string feedbackProblem(const std::string &dir) {
    return dir.empty() ? "" : folderProblem(dir, "la retroalimentación en " + run::printable(dir));
}

// Returns the one line that says why the file at path (what names it)
// cannot be written, making its folder first, or "" when it can.
std::string fileProblem(const std::string &path, const std::string &what) {
    std::error_code error;
    if (fs::is_directory(path, error)) return "No se puede escribir " + what + ": es una carpeta";
    fs::path folder = fs::path(path).parent_path();
    return folderProblem(folder.empty() ? "." : folder.string(), what);
}

}  // namespace

Downloads readDownloads(const ReportFiles &files, double maxMark) {
    Downloads downloads;
    auto read = [&](const std::string &path, std::optional<reports::Roster> &download,
                    std::optional<reports::Roster> &earlier,
                    const std::function<reports::Roster(const std::string &, const std::string &)> &reader) {
        std::error_code error;
        if (path.empty() || !fs::is_regular_file(path, error)) return;
        download = reader(run::readFile(path), path);
        std::string filled = reports::filledPath(path);
        if (fs::is_regular_file(filled, error)) earlier = reader(run::readFile(filled), filled);
    };
    read(files.moodle, downloads.moodle, downloads.moodleEarlier,
         [&](const std::string &text, const std::string &file) {
             return reports::readMoodleWorksheet(text, file, maxMark);
         });
    read(files.canvas, downloads.canvas, downloads.canvasEarlier,
         [&](const std::string &text, const std::string &file) {
             return reports::readCanvasGradebook(text, file, files.canvasColumn, maxMark);
         });
    return downloads;
}

std::string unmatchedGradebook(const ReportFiles &files, const Downloads &downloads,
                               const std::vector<std::string> &names) {
    for (const auto &[platform, path, download] : {std::tuple{"moodle", &files.moodle, &downloads.moodle},
                                                   std::tuple{"canvas", &files.canvas, &downloads.canvas}}) {
        if (path->empty()) continue;
        std::string line = reports::unmatchedLine(platform, *download ? &**download : nullptr, names, *path);
        if (!line.empty()) return run::printable(line);
    }
    return "";
}

std::string spanishError(int error) {
    switch (error) {
        case ENOENT:
            return "no existe la carpeta";
        case ENOTDIR:
            return "una parte de la ruta no es una carpeta";
        case EACCES:
        case EPERM:
            return "no hay permiso";
        case EROFS:
            return "el disco es de solo lectura";
        case ENOSPC:
        case EDQUOT:
            return "no queda espacio";
        case EISDIR:
            return "es una carpeta";
        default:
            return "error " + std::to_string(error) + " del sistema";
    }
}

std::string prepareReports(const ReportFiles &files, const std::string &stepLog) {
    for (const std::string *path : {&files.json, &files.csv, &files.junit, &files.html, &files.moodle, &files.canvas}) {
        if (path->empty()) continue;
        if (std::string problem = fileProblem(*path, "el informe " + run::printable(*path)); !problem.empty()) {
            return problem;
        }
    }
    if (!stepLog.empty()) {
        if (std::string problem = fileProblem(stepLog, "el registro " + run::printable(stepLog)); !problem.empty()) {
            return problem;
        }
    }
    return feedbackProblem(files.feedbackDir);
}

int writeReports(const reports::GradeReport &report, const ReportFiles &files, const Downloads &downloads,
                 std::optional<double> noSubmission) {
    std::vector<std::pair<std::string, std::string>> contents;
    std::string notes;
    auto write = [&](const std::string &path, const std::string &content) {
        if (!path.empty()) contents.emplace_back(path, content);
    };
    auto writeBook = [&](const std::string &path, const std::optional<reports::Roster> &download,
                         const std::optional<reports::Roster> &earlier,
                         const std::function<reports::Gradebook()> &fromSubmissions) {
        if (path.empty()) return;
        reports::Filling filling{noSubmission, earlier ? &*earlier : nullptr, files.replaceByHand};
        reports::Gradebook book = download ? reports::fillRoster(*download, report, filling, path) : fromSubmissions();
        std::string filled = download ? reports::filledPath(path) : path;
        write(filled, book.csv);
        notes += reports::gradebookNotes(filled, book);
    };
    write(files.json, reports::toJson(report));
    write(files.csv, reports::toCsv(report));
    write(files.junit, reports::toJunit(report));
    write(files.html, reports::toHtml(report));
    try {
        writeBook(files.moodle, downloads.moodle, downloads.moodleEarlier,
                  [&] { return reports::toMoodleWorksheet(report); });
        writeBook(files.canvas, downloads.canvas, downloads.canvasEarlier,
                  [&] { return reports::toCanvasGradebook(report, files.canvasColumn); });
    } catch (const reports::GradebookError &e) {
        std::fprintf(stderr, "%s; no se escribió ningún informe\n", run::printable(e.what()).c_str());
        return 1;
    }
    if (!files.canvas.empty() && !downloads.canvas && files.canvasColumn.find(" (") == std::string::npos) {
        std::fprintf(stderr,
                     "%s: Canvas solo toma la columna de una tarea que lleva su id: --canvas-tarea \"%s (123456)\"\n",
                     files.canvas.c_str(), files.canvasColumn.c_str());
    }
    if (!files.feedbackDir.empty()) {
        if (std::string problem = feedbackProblem(files.feedbackDir); !problem.empty()) {
            std::fprintf(stderr, "%s; no se escribió ningún informe\n", problem.c_str());
            return 1;
        }
        // The names are made safe: none leaves the folder.
        for (const auto &[name, text] : reports::feedbackFiles(report)) write(files.feedbackDir + "/" + name, text);
    }
    std::optional<run::WriteFailure> failed = run::writeAllOrNone(contents);
    if (!failed) {
        std::fputs(notes.c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "No se puede escribir %s: %s; no se escribió ningún informe\n",
                 run::printable(failed->path).c_str(), spanishError(failed->error).c_str());
    return 1;
}

}  // namespace grading
