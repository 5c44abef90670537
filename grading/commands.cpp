#include "grading/commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "grading/grade.h"
#include "grading/report_files.h"
#include "grading/similarity_pass.h"
#include "grading/unpack.h"
#include "reports/gradescope.h"
#include "reports/html.h"
#include "reports/marks.h"
#include "reports/merge.h"
#include "reports/similarity_report.h"
#include "reports/table.h"
#include "run/fault.h"
#include "run/files.h"
#include "run/guard.h"
#include "run/printable.h"
#include "run/process.h"
#include "run/queue.h"
#include "run/sandbox_check.h"
#include "verdicts/kit.h"

namespace grading {
namespace {

namespace fs = std::filesystem;

// Runs command and returns its status; reports what it threw once, as one
// line on standard error: a usage error (a file or an argument that cannot
// be used) with status 2, an interrupt with 128 plus its signal, a fault of
// the tool with 1.
int reported(const std::function<int()> &command) {
    try {
        return command();
    } catch (const UsageError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const reports::PolicyError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const reports::GradebookError &e) {
        std::fprintf(stderr, "%s\n", run::printable(e.what()).c_str());
        return 2;
    } catch (const run::Interrupted &interrupted) {
        std::fputs("\nCalificación interrumpida\n", stderr);
        return 128 + interrupted.signal;
    } catch (const std::exception &e) {
        // run::Fault, or a fault that nothing named.
        std::fprintf(stderr, "asignarprev-grade: %s\n", run::printable(e.what()).c_str());
        return 1;
    }
}

// Throws UsageError with problem unless it is "".
void refuse(const std::string &problem) {
    if (!problem.empty()) throw UsageError(problem);
}

// Returns the policy in policyFile, or the default one for ""; throws
// PolicyError.
reports::MarkPolicy policyFrom(const std::string &policyFile) {
    return policyFile.empty() ? reports::defaultPolicy() : reports::readPolicy(policyFile);
}

// Returns the report in the file at path; throws UsageError, naming the
// file, when there is none or it holds something else.
reports::GradeReport readReport(const std::string &path) {
    std::error_code error;
    if (fs::is_directory(path, error)) throw UsageError(path + " es una carpeta, no un informe");
    if (!fs::exists(path, error)) throw UsageError("No existe el informe " + path);
    try {
        return reports::fromJson(run::readFile(path));
    } catch (const std::runtime_error &e) {
        throw UsageError(path + ": " + e.what());
    }
}

// Returns the names of submissions or records.
template <typename Named>
std::vector<std::string> namesOf(const std::vector<Named> &named) {
    std::vector<std::string> names;
    for (const Named &one : named) names.push_back(one.name);
    return names;
}

// Returns the path of temp, a command's temporary folder; throws run::Fault
// when it could not be made.
const std::string &made(const run::TempFolder &temp) {
    if (temp.path.empty()) throw run::Fault(std::string("carpeta temporal: ") + std::strerror(errno));
    return temp.path;
}

// Returns the submissions found in dir, its zips unpacked under tempRoot;
// throws UsageError when dir cannot be read.
std::vector<Submission> submissionsOf(const std::string &dir, const std::string &tempRoot) {
    try {
        return findSubmissions(dir, tempRoot + "/entregas");
    } catch (const fs::filesystem_error &e) {
        throw UsageError("No se puede leer la carpeta de entregas: " + run::printable(e.what()));
    } catch (const UnpackError &e) {
        throw UsageError(run::printable(dir) + ": " + run::printable(e.what()));
    }
}

// Returns the one line that stops a grading of dir, which is neither a
// folder nor a download zip, or "".
std::string notAFolder(const std::string &dir) {
    std::error_code error;
    if (isZip(dir) && fs::is_regular_file(dir, error)) return "";
    if (fs::is_directory(dir, error)) return "";
    std::string shown = run::printable(fs::absolute(dir).string());
    return fs::exists(dir, error) ? shown + " es un archivo, no una carpeta"
                                  : "No existe la carpeta de entregas: " + shown;
}

// Grades the submissions found in options.dir in tempRoot, each path made
// absolute, with the kit held to the end and the progress on standard
// error; throws run::Fault or run::Interrupted.
reports::GradeReport gradeIn(GradeOptions &options, const std::vector<Submission> &found, const std::string &tempRoot) {
    // The children run in folders of their own: every path they get is absolute.
    options.dir = fs::absolute(options.dir).string();
    if (!options.cacheDir.empty()) options.cacheDir = fs::absolute(options.cacheDir).string();
    // The kit that the grading started with, held to its end: a build
    // meanwhile installs another and leaves this one alone.
    run::SharedFolderLock lock(options.kit);
    if (lock.file.empty()) throw run::Fault("No existe el kit del juez: " + run::printable(options.kit));
    options.kit = lock.file;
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
    auto progress = [&](const ProgressState &state, const reports::GradeRecord *record, bool kept) {
        if (!terminal) {
            std::string when = kept ? reports::keptNote(*record) : "";
            std::fprintf(stderr, "%s[%d/%d] %s: %s%s%s\n", share.c_str(), state.done, state.total,
                         run::printable(record->name).c_str(), verdicts::verdictName(record->verdict),
                         kept ? " (guardado)" : "", when.c_str());
            return;
        }
        std::fprintf(stderr, "\r\033[K%s%d de %d, %d en curso, quedan unos %lld s", share.c_str(), state.done,
                     state.total, state.running, static_cast<long long>(state.secondsLeft));
    };
    verdicts::Kit kit = verdicts::readKit(options.kit, tempRoot);
    run::installGuard(run::programFolder(), tempRoot);
    if (options.isolation != run::Isolation::kNone) {
        if (std::string reason = run::checkSandbox(tempRoot); !reason.empty()) {
            throw run::Fault("No se puede aislar las entregas: " + reason +
                             "; o califique sin aislamiento con --sin-aislamiento (los informes lo dirán)");
        }
    }
    reports::GradeReport report = gradeFolder(options, found, kit, tempRoot, progress);
    if (terminal) std::fputs("\n", stderr);
    return report;
}

// Prints report's table, and its similarity's line where it has one.
void printTable(const reports::GradeReport &report) {
    std::fputs(reports::toTable(report).c_str(), stdout);
    if (report.similarity) std::fputs(reports::similarityLine(*report.similarity).c_str(), stdout);
}

// Returns the similarity of the documents of the reports in inputs, graded
// with --similitud (their shares merged), against the base and threshold
// that options give; throws UsageError.
reports::GradeReport reportedSimilarity(const std::vector<std::string> &inputs, const SimilarityOptions &options) {
    std::vector<reports::GradeReport> parts;
    for (const std::string &input : inputs) parts.push_back(readReport(input));
    reports::GradeReport report = parts.size() == 1 ? parts[0] : reports::mergeReports(parts, true);
    if (!report.similarity) throw UsageError("los informes no tienen similitud: califique con --similitud");
    similarity::Comparison &c = *report.similarity;
    similarity::Params params = c.params;
    params.threshold = options.threshold;
    std::vector<similarity::Document> base = c.base;
    if (!options.base.empty()) base = compareSubmissions({}, options, 1).base;
    std::vector<std::pair<std::string, std::string>> unread = c.unread;
    c = similarity::compareDocuments(c.documents, base, params);
    c.unread = unread;
    return report;
}

}  // namespace

int gradeCommand(CommandLine &line) {
    return reported([&] {
        reports::MarkPolicy policy = policyFrom(line.policyFile);
        Downloads downloads = readDownloads(line.files, reports::maxMark(policy));
        GradeOptions &options = line.options;
        refuse(notAFolder(options.dir));
        run::TempFolder temp("asignarprev-grade");
        std::vector<Submission> found = submissionsOf(options.dir, made(temp));
        if (found.empty()) {
            throw UsageError("La carpeta " + run::printable(fs::absolute(options.dir).string()) +
                             " no tiene entregas (.c, .cc, .cpp o .cxx)");
        }
        refuse(unmatchedGradebook(line.files, downloads, namesOf(found)));
        refuse(prepareReports(line.files, options.stepLog));
        if (line.checkOnly) return 0;
        reports::GradeReport report = gradeIn(options, found, temp.path);
        if (line.similarity.asked) {
            std::vector<Submission> shared;
            for (const Submission &s : found) {
                if (inShard(s.name, options.shardIndex, options.shardCount)) shared.push_back(s);
            }
            try {
                report.similarity = compareSubmissions(shared, line.similarity, options.jobs);
            } catch (const std::exception &e) {
                throw run::Fault(std::string("similitud: ") + e.what());
            }
        }
        if (downloads.moodle) reports::readSubmissionTimes(*downloads.moodle, report);
        reports::applyPolicy(policy, report);
        printTable(report);
        return writeReports(report, line.files, downloads, reports::noSubmissionMark(policy));
    });
}

int mergeCommand(const CommandLine &line) {
    return reported([&] {
        reports::MarkPolicy policy = policyFrom(line.policyFile);
        refuse(prepareReports(line.files));
        Downloads downloads = readDownloads(line.files, line.policyFile.empty() ? 0 : reports::maxMark(policy));
        reports::GradeReport merged;
        try {
            std::vector<reports::GradeReport> parts;
            for (const std::string &input : line.inputs) parts.push_back(readReport(input));
            merged = reports::mergeReports(parts, line.partial);
        } catch (const std::runtime_error &e) {
            throw UsageError(run::printable(e.what()));
        }
        refuse(unmatchedGradebook(line.files, downloads, namesOf(merged.submissions)));
        if (downloads.moodle) reports::readSubmissionTimes(*downloads.moodle, merged);
        // The shards' marks stand unless a policy is given.
        if (!line.policyFile.empty()) reports::applyPolicy(policy, merged);
        printTable(merged);
        return writeReports(merged, line.files, downloads, reports::noSubmissionMark(policy));
    });
}

int similarityCommand(const CommandLine &line) {
    return reported([&] {
        refuse(prepareReports(line.files));
        reports::GradeReport report;
        std::error_code error;
        try {
            if (line.inputs.size() == 1 && fs::is_directory(line.inputs[0], error)) {
                run::TempFolder unpacked("asignarprev-grade");
                report.similarity = compareSubmissions(findSubmissions(line.inputs[0], made(unpacked)), line.similarity,
                                                       line.options.jobs);
            } else {
                report = reportedSimilarity(line.inputs, line.similarity);
            }
        } catch (const std::exception &e) {
            throw UsageError("asignarprev-grade similitud: " + run::printable(e.what()));
        }
        std::fputs(reports::similarityLine(*report.similarity).c_str(), stdout);
        std::vector<std::pair<std::string, std::string>> contents;
        if (!line.files.json.empty()) contents.emplace_back(line.files.json, reports::toJson(report));
        // A folder compared without a grading has a page of the comparison alone.
        if (!line.files.html.empty()) {
            contents.emplace_back(line.files.html, report.submissions.empty()
                                                       ? reports::similarityPage(*report.similarity)
                                                       : reports::toHtml(report));
        }
        std::optional<run::WriteFailure> failed = run::writeAllOrNone(contents);
        if (!failed) return 0;
        std::fprintf(stderr, "No se puede escribir %s: %s\n", run::printable(failed->path).c_str(),
                     spanishError(failed->error).c_str());
        return 1;
    });
}

int gradescopeCommand(CommandLine &line, const std::string &root) {
    return reported([&] {
        reports::MarkPolicy policy = policyFrom(line.policyFile);
        line.options.dir = root + "/submission";
        line.options.cacheDir.clear();
        int64_t startMs = run::nowMs();
        run::TempFolder temp("asignarprev-grade");
        Submission one = {"entrega", {}, "la entrega debe tener un archivo .c, .cc, .cpp o .cxx, y tiene 0"};
        try {
            one = findOneSubmission(line.options.dir, made(temp) + "/entregas");
        } catch (const fs::filesystem_error &) {
            // No folder to read is no submission.
        }
        reports::GradeReport report;
        if (!one.file.empty()) {
            report = gradeIn(line.options, {one}, temp.path);
        } else {
            report.submissions.push_back(unfiledRecord(one));
        }
        reports::applyPolicy(policy, report);
        std::fputs(reports::toTable(report).c_str(), stdout);
        std::string results = root + "/results";
        std::error_code error;
        fs::create_directories(results, error);
        std::string file = results + "/results.json";
        double seconds = static_cast<double>(run::nowMs() - startMs) / 1000.0;
        if (!run::writeWhole(file, reports::toGradescopeResults(report.submissions.at(0), policy, seconds))) {
            throw run::Fault(run::printable(file) + ": " + std::strerror(errno));
        }
        return 0;
    });
}

int identityCommand(const std::string &kit) {
    return reported([&] {
        run::TempFolder temp("asignarprev-grade");
        std::fputs(gradingIdentity(kit, made(temp)).c_str(), stdout);
        return 0;
    });
}

}  // namespace grading
