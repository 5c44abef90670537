#include "grading/grade.h"

#include <ctime>
#include <filesystem>

#include "grading/grading_id.h"
#include "grading/pipeline.h"
#include "grading/submissions.h"
#include "reports/compile_log.h"
#include "reports/digest.h"
#include "reports/identity.h"
#include "reports/merge.h"
#include "run/files.h"
#include "run/process.h"
#include "run/queue.h"
#include "verdicts/forgery.h"

namespace grading {
namespace {

namespace fs = std::filesystem;

std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

// Returns what names this machine: its machine id, or its host name.
std::string machineId() {
    std::string id = firstLine(run::readFile("/etc/machine-id"));
    return id.empty() ? hostName() : id;
}

// Returns, for each submission with a file, where its result is kept: under
// the hash of its own bytes, the judge's build and the machine; "" everywhere
// without a cache folder, and for a file that cannot be read, whose record
// then says so.
std::vector<std::string> cacheFiles(const GradeOptions &options, const std::vector<Submission> &submissions,
                                    const std::string &judgeBuild, const std::string &machine,
                                    std::vector<GradeRecord> &records) {
    std::vector<std::string> files(submissions.size());
    if (options.cacheDir.empty()) return files;
    for (size_t i = 0; i < submissions.size(); ++i) {
        if (submissions[i].file.empty()) continue;
        std::string bytes;
        if (!run::readFile(submissions[i].file.string(), bytes)) {
            records[i].warnings.push_back("no se guarda el resultado: no se puede leer el archivo");
            continue;
        }
        files[i] = options.cacheDir + "/" + sha256Hex(bytes) + "-" + judgeBuild + "-" + machine + ".json";
    }
    return files;
}

// Sets what record holds of submission that no judging decides: its name,
// who it is from and the files that were not graded.
void describe(GradeRecord &record, const Submission &submission) {
    record.name = submission.name;
    identifyRecord(record);
    record.ungradedFiles = submission.ungraded;
    record.solutionCandidates = submission.candidates;
}

}  // namespace

uint64_t shareHash(const std::string &name) {
    uint64_t hash = 0;
    for (unsigned char c : sha256(name).substr(0, 8)) hash = hash << 8 | c;
    return hash;
}

bool inShard(const std::string &name, int index, int count) {
    return static_cast<int>(shareHash(name) % static_cast<uint64_t>(count)) == index - 1;
}

std::string gradingIdentity(const std::string &kit, const std::string &tempRoot) {
    std::string judge = firstLine(run::runOne({{kit, "--build"}, run::kToolLimits}, tempRoot).out);
    std::string compilers = run::runOne({{kit, "--compilers"}, run::kToolLimits}, tempRoot).out;
    return "calificacion " + gradingBuild(judge) + "\njuez " + judge + "\nreglas " + graderRules() + "\n" + compilers;
}

GradeReport gradeFolder(const GradeOptions &options, const std::string &tempRoot, const Progress &progress) {
    std::vector<Submission> submissions, all = findSubmissions(options.dir, tempRoot + "/entregas");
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
    report.isolated = options.isolation != run::Isolation::kNone;
    report.limitedBy = run::cgroupModeName(report.isolated ? run::sandboxLimitsMode() : run::CgroupMode::kNone);
    report.judgeBuild =
        gradingBuild(firstLine(run::runOne({{options.kit, "--build"}, run::kToolLimits}, tempRoot).out));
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
        describe(record, submissions[i]);
        if (submissions[i].file.empty()) {
            record.verdict = verdicts::Verdict::kSinSolucion;
            record.diagnostic = submissions[i].reason;
        } else if (!options.fresh && !cacheFile[i].empty() && fs::exists(cacheFile[i])) {
            record = fromJson(run::readFile(cacheFile[i])).submissions.at(0);
            capRecord(record);
            describe(record, submissions[i]);
            progress({++finished, total, 0, 0}, &record, true);
            continue;
        } else {
            pending.push_back(i);
            continue;
        }
        progress({++finished, total, 0, 0}, &record, false);
    }
    // Each result is kept as soon as it is done, so that an interrupted
    // grading resumes where it ended.
    auto keep = [&](size_t i) {
        GradeRecord &record = report.submissions[i];
        capRecord(record);
        record.machine = machine;
        record.judgedAt = utcTimestamp(std::time(nullptr));
        if (!cacheFile[i].empty()) {
            GradeReport one;
            one.judgeBuild = report.judgeBuild;
            one.submissions.push_back(record);
            std::error_code ignored;
            fs::create_directories(options.cacheDir, ignored);
            if (!run::writeWhole(cacheFile[i], toJson(one))) {
                throw GradeError("no se puede guardar el resultado en " + cacheFile[i]);
            }
        }
    };
    if (!pending.empty()) {
        Pipeline pipeline(
            options, tempRoot, submissions, report, verdicts::readJudgeSymbols(options.kit, tempRoot),
            [&](size_t i, const Pipeline &state) {
                keep(i);
                progress({++finished, total, state.running(), state.secondsLeft()}, &report.submissions[i], false);
            });
        try {
            pipeline.run(pending);
        } catch (const run::Interrupted &) {
            throw;
        } catch (const std::runtime_error &) {
            if (fs::is_directory(tempRoot)) throw;
            throw GradeError("la carpeta temporal " + tempRoot +
                             " desapareció durante la calificación: lo ya calificado quedó guardado");
        }
    }
    report.referenceMs = commonReference(report.submissions);
    return report;
}

}  // namespace grading
