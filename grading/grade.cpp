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
#include "run/fault.h"
#include "run/files.h"
#include "run/parse.h"
#include "run/process.h"
#include "run/queue.h"

namespace grading {
namespace {

namespace fs = std::filesystem;

// Returns what names this machine: its machine id, or its host name.
std::string machineId() {
    std::string id = run::firstLine(run::readFile("/etc/machine-id"));
    return id.empty() ? reports::hostName() : id;
}

// Reads each submission's solution file once, and puts the grader's own
// copy of those bytes, below copies, in its place: every step that judges
// it reads that copy, so the bytes judged are the bytes hashed, whatever
// happens to the file meanwhile. Returns, for each, where its result is
// kept: under the hash of those bytes, the judge's build and the machine;
// "" everywhere without a cache folder. A file that cannot be read now is
// a submission without a file, the reason given.
std::vector<std::string> readSolutions(const GradeOptions &options, std::vector<Submission> &submissions,
                                       const fs::path &copies, const std::string &judgeBuild,
                                       const std::string &machine) {
    std::vector<std::string> files(submissions.size());
    for (size_t i = 0; i < submissions.size(); ++i) {
        Submission &submission = submissions[i];
        if (submission.file.empty()) continue;
        std::string bytes;
        submission.reason = readSolution(submission.file, bytes);
        if (!submission.reason.empty()) {
            submission.file.clear();
            continue;
        }
        // A folder of its own for each: two files may share a name.
        fs::path copy = copies / std::to_string(i) / submission.file.filename();
        std::error_code error;
        fs::create_directories(copy.parent_path(), error);
        if (error || !run::writeWhole(copy.string(), bytes)) {
            throw run::Fault("no se puede copiar una entrega en " + copy.string());
        }
        submission.file = copy;
        if (!options.cacheDir.empty()) {
            files[i] = options.cacheDir + "/" + reports::sha256Hex(bytes) + "-" + judgeBuild + "-" + machine + ".json";
        }
    }
    return files;
}

// Sets what record holds of submission that no judging decides: its name,
// who it is from and the files that were not graded.
void describe(reports::GradeRecord &record, const Submission &submission) {
    record.name = submission.name;
    reports::identifyRecord(record);
    record.ungradedFiles = submission.ungraded;
    record.solutionCandidates = submission.candidates;
}

// Returns the record kept in file by an earlier grading, capped; throws
// run::Fault when the file holds no such record.
reports::GradeRecord keptRecord(const std::string &file) {
    try {
        reports::GradeRecord record = reports::fromJson(run::readFile(file)).submissions.at(0);
        reports::capRecord(record);
        return record;
    } catch (const std::exception &e) {
        throw run::Fault("el resultado guardado en " + file + " no se puede leer: " + e.what());
    }
}

// Keeps record, judged by the build judgeBuild, in file of the folder
// cacheDir; throws run::Fault when it cannot.
void keepRecord(const std::string &cacheDir, const std::string &file, const std::string &judgeBuild,
                const reports::GradeRecord &record) {
    reports::GradeReport one;
    one.judgeBuild = judgeBuild;
    one.submissions.push_back(record);
    std::error_code ignored;
    fs::create_directories(cacheDir, ignored);
    if (!run::writeWhole(file, reports::toJson(one))) throw run::Fault("no se puede guardar el resultado en " + file);
}

}  // namespace

uint64_t shareHash(const std::string &name) {
    uint64_t hash = 0;
    for (unsigned char c : reports::sha256(name).substr(0, 8)) hash = hash << 8 | c;
    return hash;
}

bool inShard(const std::string &name, int index, int count) {
    // count must be at least 1. The remainder runs from 0 to count - 1, so each name falls in
    // exactly one shard: a hash of 17 with 5 shards leaves 2, which is shard 3.
    return static_cast<int>(shareHash(name) % static_cast<uint64_t>(count)) == index - 1;
}

std::string gradingIdentity(const std::string &kit, const std::string &tempRoot) {
    std::string judge = run::firstLine(run::runOne({{kit, "--build"}, run::kToolLimits}, tempRoot).out);
    std::string compilers = run::runOne({{kit, "--compilers"}, run::kToolLimits}, tempRoot).out;
    return "calificación " + gradingBuild(judge) + "\njuez " + judge + "\nreglas " + graderRules() + "\n" + compilers;
}

reports::GradeRecord unfiledRecord(const Submission &submission) {
    reports::GradeRecord record;
    describe(record, submission);
    record.verdict = verdicts::Verdict::kSinSolucion;
    record.diagnostic = submission.reason;
    return record;
}

reports::GradeReport gradeFolder(const GradeOptions &options, std::vector<Submission> all, const verdicts::Kit &kit,
                                 const std::string &tempRoot, const Progress &progress) {
    std::vector<Submission> submissions;
    reports::GradeReport report;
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
    report.judgeBuild = gradingBuild(kit.build);
    report.gradedAt = reports::utcTimestamp(std::time(nullptr));
    report.host = reports::hostName();
    std::string machine = machineId();
    report.submissions.resize(submissions.size());
    std::vector<std::string> cacheFile =
        readSolutions(options, submissions, tempRoot + "/copias", report.judgeBuild, machine);
    int total = static_cast<int>(submissions.size());
    int finished = 0;
    std::vector<size_t> pending;
    for (size_t i = 0; i < submissions.size(); ++i) {
        reports::GradeRecord &record = report.submissions[i];
        describe(record, submissions[i]);
        std::error_code error;
        if (submissions[i].file.empty()) {
            record = unfiledRecord(submissions[i]);
        } else if (!options.fresh && !cacheFile[i].empty() && fs::exists(cacheFile[i], error)) {
            record = keptRecord(cacheFile[i]);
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
        reports::GradeRecord &record = report.submissions[i];
        reports::capRecord(record);
        record.machine = machine;
        record.judgedAt = reports::utcTimestamp(std::time(nullptr));
        if (!cacheFile[i].empty()) keepRecord(options.cacheDir, cacheFile[i], report.judgeBuild, record);
    };
    if (!pending.empty()) {
        Pipeline pipeline(options, kit, tempRoot, submissions, report, [&](size_t i, const Pipeline &state) {
            keep(i);
            progress({++finished, total, state.running(), state.secondsLeft()}, &report.submissions[i], false);
        });
        try {
            pipeline.run(pending);
        } catch (const run::Fault &) {
            if (fs::is_directory(tempRoot)) throw;
            throw run::Fault("la carpeta temporal " + tempRoot +
                             " desapareció durante la calificación: lo ya calificado quedó guardado");
        }
    }
    report.referenceMs = reports::commonReference(report.submissions);
    return report;
}

}  // namespace grading
