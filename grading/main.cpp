// asignarprev-grade: grades a folder of submissions and writes its reports.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "grading/command_line.h"
#include "grading/grade.h"
#include "grading/similarity_pass.h"
#include "grading/submissions.h"
#include "grading/unpack.h"
#include "reports/csv.h"
#include "reports/feedback.h"
#include "reports/gradebook.h"
#include "reports/gradescope.h"
#include "reports/html.h"
#include "reports/junit.h"
#include "reports/marks.h"
#include "reports/merge.h"
#include "reports/record.h"
#include "reports/similarity_report.h"
#include "reports/table.h"
#include "reports/text.h"
#include "run/files.h"
#include "run/guard.h"
#include "run/process.h"
#include "run/queue.h"
#include "run/sandbox_check.h"
#include "verdicts/kit.h"

namespace fs = std::filesystem;

namespace {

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

/*
 * The gradebooks that the platforms gave, read before the grading so that
 * one that cannot be filled stops it before anything runs; none where the
 * path names no file yet (one is written from the submissions alone). Each
 * earlier one is the gradebook where the filled one goes, as it stands
 * (written by an earlier grading, perhaps reviewed by hand), or none.
 */
struct Downloads {
    std::optional<grading::Roster> moodle, canvas, moodleEarlier, canvasEarlier;
};

// Returns the downloaded gradebooks of files, checked against maxMark (0:
// checked once marked); nullopt, after one line on standard error, for one
// that cannot be used.
std::optional<Downloads> readDownloads(const grading::ReportFiles &files, double maxMark) {
    Downloads downloads;
    auto read = [&](const std::string &path, std::optional<grading::Roster> &download,
                    std::optional<grading::Roster> &earlier,
                    const std::function<grading::Roster(const std::string &, const std::string &)> &reader) {
        std::error_code error;
        if (path.empty() || !fs::is_regular_file(path, error)) return;
        download = reader(run::readFile(path), path);
        std::string filled = grading::filledPath(path);
        if (fs::is_regular_file(filled, error)) earlier = reader(run::readFile(filled), filled);
    };
    try {
        read(files.moodle, downloads.moodle, downloads.moodleEarlier,
             [&](const std::string &text, const std::string &file) {
                 return grading::readMoodleWorksheet(text, file, maxMark);
             });
        read(files.canvas, downloads.canvas, downloads.canvasEarlier,
             [&](const std::string &text, const std::string &file) {
                 return grading::readCanvasGradebook(text, file, files.canvasColumn, maxMark);
             });
    } catch (const grading::GradebookError &e) {
        std::fprintf(stderr, "%s\n", grading::printable(e.what()).c_str());
        return std::nullopt;
    }
    return downloads;
}

// Returns the one line that stops a grading whose gradebooks match none of
// the submissions named names, or "".
std::string unmatchedGradebook(const grading::ReportFiles &files, const Downloads &downloads,
                               const std::vector<std::string> &names) {
    for (const auto &[platform, path, download] : {std::tuple{"moodle", &files.moodle, &downloads.moodle},
                                                   std::tuple{"canvas", &files.canvas, &downloads.canvas}}) {
        if (path->empty()) continue;
        std::string line = grading::unmatchedLine(platform, *download ? &**download : nullptr, names, *path);
        if (!line.empty()) return grading::printable(line);
    }
    return "";
}

// Returns errno's error in a few Spanish words.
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
    return dir.empty() ? "" : folderProblem(dir, "la retroalimentación en " + grading::printable(dir));
}

// Returns the one line that says why the file at path (what names it)
// cannot be written, making its folder first, or "" when it can.
std::string fileProblem(const std::string &path, const std::string &what) {
    std::error_code error;
    if (fs::is_directory(path, error)) return "No se puede escribir " + what + ": es una carpeta";
    fs::path folder = fs::path(path).parent_path();
    return folderProblem(folder.empty() ? "." : folder.string(), what);
}

// Makes the folder of every report asked for, and of the step log, before
// any grading, so that a grading never ends unable to write them; returns
// the one line saying why one cannot be written, or "".
std::string prepareReports(const grading::ReportFiles &files, const std::string &stepLog = "") {
    for (const std::string *path : {&files.json, &files.csv, &files.junit, &files.html, &files.moodle, &files.canvas}) {
        if (path->empty()) continue;
        if (std::string problem = fileProblem(*path, "el informe " + grading::printable(*path)); !problem.empty()) {
            return problem;
        }
    }
    if (!stepLog.empty()) {
        if (std::string problem = fileProblem(stepLog, "el registro " + grading::printable(stepLog));
            !problem.empty()) {
            return problem;
        }
    }
    return feedbackProblem(files.feedbackDir);
}

// Writes every report asked for, all or none, the gradebooks beside their
// downloads where there are some; returns 1, after one line, when one
// cannot be written.
int writeReports(const grading::GradeReport &report, const grading::ReportFiles &files, const Downloads &downloads,
                 std::optional<double> noSubmission) {
    std::vector<std::pair<std::string, std::string>> contents;
    std::string notes;
    auto write = [&](const std::string &path, const std::string &content) {
        if (!path.empty()) contents.emplace_back(path, content);
    };
    auto writeBook = [&](const std::string &path, const std::optional<grading::Roster> &download,
                         const std::optional<grading::Roster> &earlier,
                         const std::function<grading::Gradebook()> &fromSubmissions) {
        if (path.empty()) return;
        grading::Filling filling{noSubmission, earlier ? &*earlier : nullptr, files.replaceByHand};
        grading::Gradebook book = download ? grading::fillRoster(*download, report, filling, path) : fromSubmissions();
        std::string filled = download ? grading::filledPath(path) : path;
        write(filled, book.csv);
        notes += grading::gradebookNotes(filled, book);
    };
    write(files.json, grading::toJson(report));
    write(files.csv, grading::toCsv(report));
    write(files.junit, grading::toJunit(report));
    write(files.html, grading::toHtml(report));
    try {
        writeBook(files.moodle, downloads.moodle, downloads.moodleEarlier,
                  [&] { return grading::toMoodleWorksheet(report); });
        writeBook(files.canvas, downloads.canvas, downloads.canvasEarlier,
                  [&] { return grading::toCanvasGradebook(report, files.canvasColumn); });
    } catch (const grading::GradebookError &e) {
        std::fprintf(stderr, "%s; no se escribió ningún informe\n", grading::printable(e.what()).c_str());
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
        for (const auto &[name, text] : grading::feedbackFiles(report)) write(files.feedbackDir + "/" + name, text);
    }
    std::string failed = run::writeAllOrNone(contents);
    if (failed.empty()) {
        std::fputs(notes.c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "No se puede escribir %s: %s; no se escribió ningún informe\n",
                 grading::printable(failed).c_str(), spanishError(errno).c_str());
    return 1;
}

// Returns the report in the file at path; throws grading::UsageError, naming
// the file, when there is none or it holds something else.
grading::GradeReport readReport(const std::string &path) {
    std::error_code error;
    if (fs::is_directory(path, error)) throw grading::UsageError(path + " es una carpeta, no un informe");
    if (!fs::exists(path, error)) throw grading::UsageError("No existe el informe " + path);
    try {
        return grading::fromJson(run::readFile(path));
    } catch (const std::runtime_error &e) {
        throw grading::UsageError(path + ": " + e.what());
    }
}

// Prints report's table, and its similarity's line where it has one.
void printTable(const grading::GradeReport &report) {
    std::fputs(grading::toTable(report).c_str(), stdout);
    if (report.similarity) std::fputs(grading::similarityLine(*report.similarity).c_str(), stdout);
}

// asignarprev-grade merge A.json B.json ...: one report from the shards'.
// Reports that cannot be merged are refused with one line and status 2.
int merge(const grading::CommandLine &line) {
    std::optional<grading::MarkPolicy> policy = policyFrom(line.policyFile);
    if (!policy) return 2;
    if (std::string problem = prepareReports(line.files); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    std::optional<Downloads> downloads =
        readDownloads(line.files, line.policyFile.empty() ? 0 : grading::maxMark(*policy));
    if (!downloads) return 2;
    std::vector<grading::GradeReport> reports;
    grading::GradeReport merged;
    try {
        for (const std::string &input : line.inputs) reports.push_back(readReport(input));
        merged = grading::mergeReports(reports, line.partial);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", grading::printable(e.what()).c_str());
        return 2;
    }
    std::vector<std::string> names;
    for (const grading::GradeRecord &r : merged.submissions) names.push_back(r.name);
    if (std::string unmatched = unmatchedGradebook(line.files, *downloads, names); !unmatched.empty()) {
        std::fprintf(stderr, "%s\n", unmatched.c_str());
        return 2;
    }
    if (downloads->moodle) grading::readSubmissionTimes(downloads->moodle.value(), merged);
    // The shards' marks stand unless a policy is given.
    if (!line.policyFile.empty()) grading::applyPolicy(*policy, merged);
    printTable(merged);
    return writeReports(merged, line.files, *downloads, grading::noSubmissionMark(*policy));
}

// asignarprev-grade similitud CARPETA | INFORME.json ...: the similarity
// pass alone, over a folder's submissions or over the documents that
// reports graded with --similitud hold (their shares merged); its reports
// hold no verdict of a folder, and the reports' verdicts stay as they were.
int similarityCommand(const grading::CommandLine &line) {
    if (std::string problem = prepareReports(line.files); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    grading::GradeReport report;
    std::error_code error;
    try {
        if (line.inputs.size() == 1 && fs::is_directory(line.inputs[0], error)) {
            run::TempFolder unpacked("asignarprev-grade");
            report.similarity = grading::compareSubmissions(grading::findSubmissions(line.inputs[0], unpacked.path),
                                                            line.similarity, line.options.jobs);
        } else {
            std::vector<grading::GradeReport> reports;
            for (const std::string &input : line.inputs) reports.push_back(readReport(input));
            report = reports.size() == 1 ? reports[0] : grading::mergeReports(reports, true);
            if (!report.similarity) {
                throw grading::UsageError("los informes no tienen similitud: califique con --similitud");
            }
            similarity::Comparison &c = *report.similarity;
            similarity::Params params = c.params;
            params.threshold = line.similarity.threshold;
            std::vector<similarity::Document> base = c.base;
            if (!line.similarity.base.empty()) base = grading::compareSubmissions({}, line.similarity, 1).base;
            std::vector<std::pair<std::string, std::string>> unread = c.unread;
            c = similarity::compareDocuments(c.documents, base, params);
            c.unread = unread;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "asignarprev-grade similitud: %s\n", grading::printable(e.what()).c_str());
        return 2;
    }
    std::fputs(grading::similarityLine(*report.similarity).c_str(), stdout);
    std::vector<std::pair<std::string, std::string>> contents;
    if (!line.files.json.empty()) contents.emplace_back(line.files.json, grading::toJson(report));
    if (!line.files.html.empty()) contents.emplace_back(line.files.html, grading::toHtml(report));
    std::string failed = run::writeAllOrNone(contents);
    if (failed.empty()) return 0;
    std::fprintf(stderr, "No se puede escribir %s: %s\n", grading::printable(failed).c_str(),
                 spanishError(errno).c_str());
    return 1;
}

// asignarprev-grade --id: what every report of this build must match.
int identity(const std::string &kit) {
    run::TempFolder temp("asignarprev-grade");
    if (temp.path.empty()) {
        std::perror("asignarprev-grade: carpeta temporal");
        return 1;
    }
    try {
        std::fputs(grading::gradingIdentity(kit, temp.path).c_str(), stdout);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "asignarprev-grade: %s\n", grading::printable(e.what()).c_str());
        return 1;
    }
    return 0;
}

// The options that the command line leaves out.
grading::GradeOptions defaults() {
    grading::GradeOptions options;
    // The cores this process may run on, as nproc counts them.
    options.jobs = static_cast<int>(run::allowedCores().size());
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

// Grades options.dir into report, showing progress on standard error;
// returns 0, or the status to end with after one line.
int gradeInto(grading::GradeOptions &options, grading::GradeReport &report) {
    // The children run in folders of their own: every path they get is absolute.
    options.dir = fs::absolute(options.dir).string();
    if (!options.cacheDir.empty()) options.cacheDir = fs::absolute(options.cacheDir).string();
    run::TempFolder temp("asignarprev-grade");
    if (temp.path.empty()) {
        std::perror("asignarprev-grade: carpeta temporal");
        return 1;
    }
    // The kit that the grading started with, held to its end: a build
    // meanwhile installs another and leaves this one alone.
    run::SharedFolderLock kit(options.kit);
    if (kit.file.empty()) {
        std::fprintf(stderr, "No existe el kit del juez: %s\n", grading::printable(options.kit).c_str());
        return 1;
    }
    options.kit = kit.file;
    // From the first child on, an interrupt ends the grading through the
    // handler below, which leaves nothing behind.
    run::installInterruptHandlers();
    bool terminal = isatty(STDERR_FILENO) != 0;
    // A shard's lines name its share, so that the logs of a cluster say how
    // far each got.
    std::string share;
    if (options.shardCount > 1) {
        share = "[parte " + std::to_string(options.shardIndex) + "/" + std::to_string(options.shardCount) + "] ";
    }
    options.announce = [&](const std::string &phase) {
        std::fprintf(stderr, terminal ? "\r\033[K%s%s" : "%s%s\n", share.c_str(), phase.c_str());
    };
    auto progress = [&](const grading::ProgressState &state, const grading::GradeRecord *record, bool kept) {
        if (!terminal) {
            std::string when = kept ? grading::keptNote(*record) : "";
            std::fprintf(stderr, "%s[%d/%d] %s: %s%s%s\n", share.c_str(), state.done, state.total,
                         grading::printable(record->name).c_str(), verdicts::verdictName(record->verdict),
                         kept ? " (guardado)" : "", when.c_str());
            return;
        }
        std::fprintf(stderr, "\r\033[K%s%d de %d, %d en curso, quedan unos %lld s", share.c_str(), state.done,
                     state.total, state.running, static_cast<long long>(state.secondsLeft));
    };
    try {
        options.kitContent = verdicts::kitContent(options.kit, temp.path);
        run::installGuard(run::programFolder(), temp.path);
        if (options.isolation != run::Isolation::kNone) {
            if (std::string reason = run::checkSandbox(temp.path); !reason.empty()) {
                std::fprintf(stderr,
                             "No se puede aislar las entregas: %s; o califique sin aislamiento con "
                             "--sin-aislamiento (los informes lo dirán)\n",
                             reason.c_str());
                return 1;
            }
        }
        report = grading::gradeFolder(options, temp.path, progress);
    } catch (const run::Interrupted &interrupted) {
        std::fputs("\nCalificación interrumpida\n", stderr);
        return 128 + interrupted.signal;
    } catch (const fs::filesystem_error &e) {
        // A job's copy of a kit file that went missing is the kit's fault.
        if (e.path1().string().rfind(fs::path(options.kit).parent_path().string() + "/", 0) == 0) {
            std::fprintf(stderr, "asignarprev-grade: %s\n",
                         grading::printable(verdicts::kitFaultLine(options.kit)).c_str());
            return 1;
        }
        std::fprintf(stderr, "No se puede leer la carpeta de entregas: %s\n", grading::printable(e.what()).c_str());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "asignarprev-grade: %s\n", grading::printable(e.what()).c_str());
        return 1;
    }
    if (terminal) std::fputs("\n", stderr);
    return 0;
}

// asignarprev-grade gradescope: grades the one submission of Gradescope's
// layout under AUTOGRADER_ROOT (by default /autograder) and writes its
// results/results.json.
int gradescope(grading::CommandLine &line) {
    std::optional<grading::MarkPolicy> policy = policyFrom(line.policyFile);
    if (!policy) return 2;
    const char *rootVariable = std::getenv("AUTOGRADER_ROOT");
    std::string root = rootVariable != nullptr && *rootVariable != '\0' ? rootVariable : "/autograder";
    line.options.dir = root + "/submission";
    line.options.cacheDir.clear();
    int64_t startMs = run::nowMs();
    grading::GradeReport report;
    size_t found = 0;
    try {
        run::TempFolder unpacked("asignarprev-grade");
        found = grading::findSubmissions(line.options.dir, unpacked.path).size();
    } catch (const fs::filesystem_error &) {
        // No folder to read is no submission.
    }
    if (found == 1) {
        if (int status = gradeInto(line.options, report); status != 0) return status;
    } else {
        grading::GradeRecord none;
        none.name = "entrega";
        none.verdict = verdicts::Verdict::kSinSolucion;
        none.diagnostic = "la entrega debe tener un archivo .c, .cc, .cpp o .cxx, y tiene " + std::to_string(found);
        report.submissions.push_back(none);
    }
    grading::applyPolicy(*policy, report);
    std::fputs(grading::toTable(report).c_str(), stdout);
    std::string results = root + "/results";
    std::error_code error;
    fs::create_directories(results, error);
    std::string file = results + "/results.json";
    double seconds = static_cast<double>(run::nowMs() - startMs) / 1000.0;
    if (!run::writeWhole(file, grading::toGradescopeResults(report.submissions.at(0), *policy, seconds))) {
        std::perror(file.c_str());
        return 1;
    }
    return 0;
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
    if (line.similarityOnly) return similarityCommand(line);
    if (line.gradescope) return gradescope(line);
    if (line.identity) return identity(line.options.kit);
    std::optional<grading::MarkPolicy> policy = policyFrom(line.policyFile);
    if (!policy) return 2;
    std::optional<Downloads> downloads = readDownloads(line.files, grading::maxMark(*policy));
    if (!downloads) return 2;
    grading::GradeOptions &options = line.options;
    std::error_code error;
    bool download = grading::isZip(options.dir) && fs::is_regular_file(options.dir, error);
    if (!download && !fs::is_directory(options.dir, error)) {
        std::fprintf(stderr,
                     fs::exists(options.dir, error) ? "%s es un archivo, no una carpeta\n"
                                                    : "No existe la carpeta de entregas: %s\n",
                     grading::printable(fs::absolute(options.dir).string()).c_str());
        return 2;
    }
    try {
        // The grading unpacks its own; this folder goes before it starts.
        run::TempFolder unpacked("asignarprev-grade");
        std::vector<grading::Submission> found = grading::findSubmissions(options.dir, unpacked.path);
        if (found.empty()) {
            std::fprintf(stderr, "La carpeta %s no tiene entregas (.c, .cc, .cpp o .cxx)\n",
                         grading::printable(fs::absolute(options.dir).string()).c_str());
            return 2;
        }
        std::vector<std::string> names;
        for (const grading::Submission &submission : found) names.push_back(submission.name);
        if (std::string unmatched = unmatchedGradebook(line.files, *downloads, names); !unmatched.empty()) {
            std::fprintf(stderr, "%s\n", unmatched.c_str());
            return 2;
        }
    } catch (const fs::filesystem_error &e) {
        std::fprintf(stderr, "No se puede leer la carpeta de entregas: %s\n", grading::printable(e.what()).c_str());
        return 2;
    } catch (const grading::UnpackError &e) {
        std::fprintf(stderr, "%s: %s\n", grading::printable(options.dir).c_str(), grading::printable(e.what()).c_str());
        return 2;
    }
    if (std::string problem = prepareReports(line.files, options.stepLog); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    if (line.checkOnly) return 0;
    grading::GradeReport report;
    if (int status = gradeInto(options, report); status != 0) return status;
    if (line.similarity.asked) {
        // The comparison reads the files of the folder's zips, unpacked again.
        run::TempFolder unpacked("asignarprev-grade");
        try {
            std::vector<grading::Submission> shared;
            for (const grading::Submission &s : grading::findSubmissions(options.dir, unpacked.path)) {
                if (grading::inShard(s.name, options.shardIndex, options.shardCount)) shared.push_back(s);
            }
            report.similarity = grading::compareSubmissions(shared, line.similarity, options.jobs);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "asignarprev-grade: similitud: %s\n", grading::printable(e.what()).c_str());
            return 1;
        }
    }
    if (downloads->moodle) grading::readSubmissionTimes(*downloads->moodle, report);
    grading::applyPolicy(*policy, report);
    printTable(report);
    return writeReports(report, line.files, *downloads, grading::noSubmissionMark(*policy));
}
