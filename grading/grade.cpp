#include "grade.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "child.h"
#include "judge_build.h"
#include "judge_output.h"
#include "judge_run.h"
#include "forgery.h"
#include "grading_id.h"
#include "identity.h"
#include "submissions.h"

namespace grading {
namespace {

namespace fs = std::filesystem;

using outside::Child;
using outside::Job;
using outside::Limits;

// The extended checks take a second or two for a linear solution and some
// twenty for a quadratic one.
constexpr int64_t kExtraSeconds = 120;

// Returns the line of a compile log that says what failed: the compiler's
// first error, or the linker's line that names the symbol it refused.
std::string firstErrorLine(const std::string &log) {
    std::istringstream lines(log);
    std::string line, first;
    while (std::getline(lines, line)) {
        if (line.find("error") != std::string::npos || line.find("multiple definition of") != std::string::npos ||
            line.find("undefined reference to") != std::string::npos) {
            return line;
        }
        if (first.empty()) first = line;
    }
    return first;
}

// Runs the extended checks of every pending submission that the judge
// accepted and adds what they say to its record.
void runExtendedChecks(const GradeOptions &options, const std::string &tempRoot,
                       const std::vector<Submission> &submissions, const std::vector<size_t> &pending,
                       GradeReport &report) {
    std::vector<Job> builds;
    std::vector<size_t> accepted;
    for (size_t i : pending) {
        if (report.submissions[i].verdict != "correcta") continue;
        builds.push_back(outside::compileJob(options.kit, submissions[i].file.string(), true, options.isolation));
        accepted.push_back(i);
    }
    std::vector<Job> runs;
    std::vector<size_t> built;
    if (!builds.empty()) {
        options.announce("Pruebas extendidas de " + std::to_string(builds.size()) + " entregas aceptadas");
    }
    outside::runJobs(builds, options.jobs, tempRoot, [&](size_t job, Child &child) {
        if (child.status != 0) return;
        std::string checks = outside::installJudge(child, tempRoot + "/judges");
        runs.push_back(outside::judgeJob(checks, {}, outside::judgeLimits(0, kExtraSeconds), options.isolation));
        built.push_back(accepted[job]);
    });
    outside::runJobs(runs, options.jobs, tempRoot, [&](size_t job, Child &child) {
        GradeRecord &record = report.submissions[built[job]];
        outside::ExtraOutcome extra = outside::classifyExtra(outside::recordOf(child));
        record.extraVerdict = extra.verdict;
        record.extraDiagnostic = extra.diagnostic;
        record.linkRatio = extra.linkRatio;
        record.growthExponent = extra.growthExponent;
    });
}

std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

// Returns what names this machine: its machine id, or its host name.
std::string machineId() {
    std::string id = firstLine(outside::readFile("/etc/machine-id"));
    return id.empty() ? hostName() : id;
}

// Returns the SHA-256 of bytes in hexadecimal.
std::string sha256Hex(const std::string &bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += "0123456789abcdef"[digest[i] >> 4];
        hex += "0123456789abcdef"[digest[i] & 15];
    }
    return hex;
}

// Returns, for each submission with a file, where its result is kept: under
// the hash of its own bytes, the judge's build and the machine; "" everywhere
// without a cache folder, and for a file that cannot be read, whose record
// then says so.
std::vector<std::string> cacheFiles(const GradeOptions &options,
                                    const std::vector<Submission> &submissions,
                                    const std::string &judgeBuild, const std::string &machine,
                                    std::vector<GradeRecord> &records) {
    std::vector<std::string> files(submissions.size());
    if (options.cacheDir.empty()) return files;
    for (size_t i = 0; i < submissions.size(); ++i) {
        if (submissions[i].file.empty()) continue;
        std::string bytes;
        if (!outside::readFile(submissions[i].file.string(), bytes)) {
            records[i].warnings.push_back("no se guarda el resultado: no se puede leer el archivo");
            continue;
        }
        files[i] = options.cacheDir + "/" + sha256Hex(bytes) + "-" + judgeBuild + "-" + machine + ".json";
    }
    return files;
}

// Compiles and judges the pending submissions, against a reference measured
// now (or the one given), and runs the extended checks of those accepted.
void judgePending(const GradeOptions &options, const std::string &tempRoot,
                  const std::vector<Submission> &submissions, const std::vector<size_t> &pending,
                  GradeReport &report, int &finished,
                  const Progress &progress) {
    int total = static_cast<int>(submissions.size());
    // Compile every file once, the project's own solution last.
    std::string judges = tempRoot + "/judges";
    std::vector<Job> compiles;
    std::vector<size_t> compiled;
    for (size_t i : pending) {
        compiles.push_back(outside::compileJob(options.kit, submissions[i].file.string(), false, options.isolation));
        compiled.push_back(i);
    }
    compiles.push_back(outside::compileJob(options.kit, options.ownSolution, false, options.isolation));
    std::vector<std::string> judgeOf(submissions.size());
    std::string ownJudge;
    options.announce("Compilando " + std::to_string(pending.size()) + " entregas");
    outside::runJobs(compiles, options.jobs, tempRoot, [&](size_t job, Child &child) {
        std::string path = child.status == 0 ? outside::installJudge(child, judges) : "";
        if (job == compiled.size()) {
            if (child.status != 0) throw GradeError("la solucion del proyecto no compila: " + child.err);
            ownJudge = path;
            return;
        }
        GradeRecord &record = report.submissions[compiled[job]];
        if (child.status == 0) {
            judgeOf[compiled[job]] = path;
        } else {
            record.verdict = "no_compila";
            record.compileLog =
                relativeCompileLog(child.err, submissions[compiled[job]].file.parent_path().string());
            record.limit = child.limit;
            record.diagnostic = child.limit.empty() ? firstErrorLine(record.compileLog)
                                                    : "limite de " + child.limit + " al compilar";
        }
    });

    // The reference: as many runs as judges will run at once, so that it is
    // measured under the load of the grading itself, and at least three.
    if (options.refMs) {
        report.referenceMs = *options.refMs;
    } else {
        options.announce("Midiendo la referencia: " + std::to_string(std::max(3, options.jobs)) +
                         " ejecuciones de la solucion del proyecto");
        std::vector<Job> runs(static_cast<size_t>(std::max(3, options.jobs)),
                              outside::judgeJob(ownJudge, {}, outside::judgeLimits(0, 3600), options.isolation));
        std::vector<int32_t> times;
        outside::runJobs(runs, options.jobs, tempRoot, [&](size_t, Child &child) {
            if (child.status != 0) throw GradeError("la solucion del proyecto no paso el juez");
            times.push_back(outside::printedTimeMs(child.out));
        });
        report.referenceMs = medianMs(times);
    }

    outside::JudgeSymbols judgeSymbols = outside::readJudgeSymbols(options.kit, tempRoot);
    Limits limits = outside::judgeLimits(report.referenceMs, options.wallSeconds);
    std::vector<Job> runs;
    std::vector<size_t> judged;
    for (size_t i = 0; i < submissions.size(); ++i) {
        if (judgeOf[i].empty()) continue;
        runs.push_back(outside::judgeJob(judgeOf[i], {std::to_string(report.referenceMs)}, limits, options.isolation));
        judged.push_back(i);
    }
    for (size_t i : pending) {
        if (!report.submissions[i].verdict.empty()) progress(++finished, total, 0, &report.submissions[i], false);
    }
    int decided = finished;
    outside::runJobs(runs, options.jobs, tempRoot, [&](size_t job, Child &child) {
        GradeRecord &record = report.submissions[judged[job]];
        outside::RunRecord run = outside::recordOf(child);
        outside::Outcome outcome = outside::classifyRun(run, report.referenceMs);
        std::string object = fs::path(judgeOf[judged[job]]).parent_path() / "solucion.o";
        std::vector<outside::Finding> findings =
            outside::readFindings(object, submissions[judged[job]].file.string(), judgeSymbols, tempRoot);
        outside::flagFindings(outcome, findings);
        record.verdict = outcome.verdict;
        record.overheadPct = outcome.overheadPct;
        record.timeMs = outcome.timeMs;
        record.cpuMs = run.cpuMs;
        record.wallMs = child.wallMs;
        if (child.signal == 0) record.status = child.status;
        if (child.signal != 0) record.signal = child.signal;
        record.limit = outcome.limit;
        record.caseTitle = outcome.caseTitle;
        record.diagnostic = outcome.diagnostic;
        record.extraLines = outcome.extraLines;
        record.extraOutput = outcome.extraOutput;
        record.extraStderr = outcome.extraStderr;
        record.referenceMs = report.referenceMs;
        for (const std::string &warning : outside::findingWarnings(findings)) record.warnings.push_back(warning);
        ++finished;
        int left = static_cast<int>(runs.size()) - (finished - decided);
        progress(finished, total, std::min(left, options.jobs), &record, false);
    });
    runExtendedChecks(options, tempRoot, submissions, pending, report);
}

}  // namespace

int32_t medianMs(std::vector<int32_t> times) {
    std::sort(times.begin(), times.end());
    return times[(times.size() - 1) / 2];
}

bool inShard(const std::string &name, int index, int count) {
    return static_cast<int>(stableHash(name) % static_cast<uint64_t>(count)) == index - 1;
}

std::string gradingIdentity(const std::string &kit, const std::string &tempRoot) {
    std::string judge = firstLine(outside::runForOutput({kit, "--build"}, tempRoot));
    std::string compilers = outside::runForOutput({kit, "--compilers"}, tempRoot);
    return "calificacion " + gradingBuild(judge) + "\njuez " + judge + "\nreglas " + graderRules() +
           "\n" + compilers;
}

GradeReport gradeFolder(const GradeOptions &options, const std::string &tempRoot,
                        const Progress &progress) {
    std::vector<Submission> submissions, all = findSubmissions(options.dir);
    GradeReport report;
    report.listing = listingHash(all);
    report.shardCount = options.shardCount;
    report.shards = {options.shardIndex};
    for (Submission &submission : all) {
        if (inShard(submission.name, options.shardIndex, options.shardCount)) {
            submissions.push_back(std::move(submission));
        }
    }
    report.jobs = options.jobs;
    report.isolated = options.isolation != outside::Isolation::kNone;
    report.judgeBuild = gradingBuild(firstLine(outside::runForOutput({options.kit, "--build"}, tempRoot)));
    report.gradedAt = utcTimestamp(std::time(nullptr));
    report.host = hostName();
    std::string machine = machineId();
    report.submissions.resize(submissions.size());
    std::vector<std::string> cacheFile =
        cacheFiles(options, submissions, report.judgeBuild, machine, report.submissions);
    int total = static_cast<int>(submissions.size());
    int finished = 0;
    std::vector<size_t> pending;
    for (size_t i = 0; i < submissions.size(); ++i) {
        GradeRecord &record = report.submissions[i];
        record.name = submissions[i].name;
        identifyRecord(record);
        if (submissions[i].file.empty()) {
            record.verdict = "sin_solucion";
            record.diagnostic = submissions[i].reason;
        } else if (!options.fresh && !cacheFile[i].empty() && fs::exists(cacheFile[i])) {
            record = fromJson(outside::readFile(cacheFile[i])).submissions.at(0);
            record.name = submissions[i].name;
            capRecord(record);
            identifyRecord(record);
            progress(++finished, total, 0, &record, true);
            continue;
        } else {
            pending.push_back(i);
            continue;
        }
        progress(++finished, total, 0, &record, false);
    }
    if (!pending.empty()) {
        judgePending(options, tempRoot, submissions, pending, report, finished, progress);
        for (size_t i : pending) {
            capRecord(report.submissions[i]);
            report.submissions[i].machine = machine;
            // A limit that fired says as much about the machine's load then as
            // about the submission: such a result is judged again next time.
            if (cacheFile[i].empty() || !report.submissions[i].limit.empty()) continue;
            GradeReport one;
            one.judgeBuild = report.judgeBuild;
            one.submissions.push_back(report.submissions[i]);
            std::error_code ignored;
            fs::create_directories(options.cacheDir, ignored);
            if (!writeWhole(cacheFile[i], toJson(one))) {
                throw GradeError("no se puede guardar el resultado en " + cacheFile[i]);
            }
        }
    }
    report.referenceMs = commonReference(report.submissions);
    return report;
}

}  // namespace grading
