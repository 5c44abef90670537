#include "grade.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "identity.h"
#include "outcome.h"
#include "sandbox.h"
#include "submissions.h"

namespace grading {
namespace {

namespace fs = std::filesystem;

volatile sig_atomic_t interruptSignal = 0;

void onInterrupt(int sig) { interruptSignal = sig; }

// The compile of one solution: at most this long and this large.
const Limits kCompileLimits = {120000, 120, int64_t{4} << 30, int64_t{16} << 20};
// The extended checks take a second or two for a linear solution and some
// twenty for a quadratic one.
constexpr int64_t kExtraWallMs = 120000;

// One program to run to its end under limits.
struct Job {
    std::vector<std::string> argv;
    Limits limits;
};

// Runs queue, at most jobs at once, calling done with each job's index and
// child as it ends. Whatever it throws (Interrupted on SIGINT or SIGTERM, or
// what done throws), every child it started is killed first.
void runJobs(const std::vector<Job> &queue, int jobs, const std::string &tempRoot,
             const std::function<void(size_t, Child &)> &done) {
    std::vector<std::pair<size_t, Child>> running;
    size_t next = 0;
    try {
    while (next < queue.size() || !running.empty()) {
        if (interruptSignal != 0) {
                throw Interrupted(interruptSignal);
        }
        while (next < queue.size() && static_cast<int>(running.size()) < jobs) {
            running.emplace_back(next, startChild(queue[next].argv, tempRoot, queue[next].limits));
            ++next;
        }
        std::vector<Child *> children;
        for (auto &[index, child] : running) children.push_back(&child);
        pumpChildren(children, 50);
        for (auto it = running.begin(); it != running.end();) {
            if (it->second.done) {
                done(it->first, it->second);
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    }
    } catch (...) {
        for (auto &[index, child] : running) killChild(child);
        throw;
    }
}

// Runs one program to its end and returns what it wrote on standard output.
std::string runForOutput(const std::vector<std::string> &argv, const std::string &tempRoot) {
    std::string out;
    runJobs({{argv, kCompileLimits}}, 1, tempRoot, [&](size_t, Child &child) { out = child.out; });
    return out;
}

// Returns the global symbols that nm lists as defined in path (with -D for
// a shared library's dynamic ones).
std::set<std::string> definedSymbols(const std::string &path, bool dynamic,
                                     const std::string &tempRoot) {
    std::vector<std::string> argv = {"nm", "--defined-only", "-P"};
    if (dynamic) argv.push_back("-D");
    argv.push_back(path);
    std::set<std::string> symbols;
    std::istringstream lines(runForOutput(argv, tempRoot));
    std::string name, type;
    while (lines >> name >> type) {
        std::string rest;
        std::getline(lines, rest);
        if (type.size() == 1 && std::isupper(static_cast<unsigned char>(type[0]))) {
            symbols.insert(name.substr(0, name.find('@')));
        }
    }
    return symbols;
}

// The symbols that the C and C++ libraries and the judge define: a solution
// that defines one of them replaces it for the whole judge.
std::set<std::string> reservedSymbols(const std::string &ownObjectDir, const std::string &tempRoot) {
    std::set<std::string> reserved;
    for (const char *library : {"libc.so.6", "libstdc++.so.6", "libm.so.6"}) {
        std::string path = runForOutput({"cc", std::string("-print-file-name=") + library}, tempRoot);
        path.erase(path.find_last_not_of('\n') + 1);
        std::set<std::string> symbols = definedSymbols(path, true, tempRoot);
        reserved.insert(symbols.begin(), symbols.end());
    }
    std::set<std::string> judge = definedSymbols(ownObjectDir + "/asignarprev-check", false, tempRoot);
    std::set<std::string> own = definedSymbols(ownObjectDir + "/solucion.o", false, tempRoot);
    for (const std::string &symbol : judge) {
        if (own.count(symbol) == 0) reserved.insert(symbol);
    }
    reserved.erase("asignarPrev");
    return reserved;
}

std::string firstErrorLine(const std::string &log) {
    std::istringstream lines(log);
    std::string line, first;
    while (std::getline(lines, line)) {
        if (line.find("error") != std::string::npos) return line;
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
        builds.push_back({{options.kit, "--extra", submissions[i].file.string(), tempRoot + "/judges"},
                          kCompileLimits});
        accepted.push_back(i);
    }
    std::vector<Job> runs;
    std::vector<size_t> built;
    if (!builds.empty()) {
        options.announce("Pruebas extendidas de " + std::to_string(builds.size()) + " entregas aceptadas");
    }
    runJobs(builds, options.jobs, tempRoot, [&](size_t job, Child &child) {
        if (child.status != 0) return;
        runs.push_back({{child.out.substr(0, child.out.find('\n'))},
                        {kExtraWallMs, kExtraWallMs / 1000 + 5, options.addressBytes, options.outputBytes}});
        built.push_back(accepted[job]);
    });
    runJobs(runs, options.jobs, tempRoot, [&](size_t job, Child &child) {
        GradeRecord &record = report.submissions[built[job]];
        ExtraOutcome extra = classifyExtra({child.status, child.signal, child.limit, child.out, child.err, 0});
        record.extraVerdict = extra.verdict;
        record.extraDiagnostic = extra.diagnostic;
        record.linkRatio = extra.linkRatio;
        record.growthExponent = extra.growthExponent;
    });
}

std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

// Returns what names this machine: its machine id, or its host name.
std::string machineId() {
    std::string id = firstLine(readWhole("/etc/machine-id"));
    if (!id.empty()) return id;
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

// Returns, for each submission with a file, where its result is kept: under
// the hash of its bytes, the judge's build and the machine; "" everywhere
// without a cache folder.
std::vector<std::string> cacheFiles(const GradeOptions &options,
                                    const std::vector<Submission> &submissions,
                                    const std::string &judgeBuild, const std::string &machine,
                                    const std::string &tempRoot) {
    std::vector<std::string> files(submissions.size());
    if (options.cacheDir.empty()) return files;
    std::vector<std::string> argv = {"sha256sum", "--"};
    std::vector<size_t> withFile;
    for (size_t i = 0; i < submissions.size(); ++i) {
        if (submissions[i].file.empty()) continue;
        argv.push_back(submissions[i].file.string());
        withFile.push_back(i);
    }
    if (withFile.empty()) return files;
    std::istringstream sums(runForOutput(argv, tempRoot));
    for (size_t i : withFile) {
        std::string line;
        std::getline(sums, line);
        files[i] = options.cacheDir + "/" + line.substr(0, 64) + "-" + judgeBuild + "-" + machine + ".json";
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
        compiles.push_back({{options.kit, submissions[i].file.string(), judges}, kCompileLimits});
        compiled.push_back(i);
    }
    compiles.push_back({{options.kit, options.ownSolution, judges}, kCompileLimits});
    std::vector<std::string> judgeOf(submissions.size());
    std::string ownJudge;
    options.announce("Compilando " + std::to_string(pending.size()) + " entregas");
    runJobs(compiles, options.jobs, tempRoot, [&](size_t job, Child &child) {
        std::string path = child.out.substr(0, child.out.find('\n'));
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
            record.compileLog = child.err;
            record.limit = child.limit;
            record.diagnostic =
                child.limit.empty() ? firstErrorLine(child.err) : "limite de " + child.limit + " al compilar";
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
                              Job{{"stdbuf", "-oL", ownJudge}, {3600000, 3600, options.addressBytes,
                                                               options.outputBytes}});
        std::vector<int32_t> times;
        runJobs(runs, options.jobs, tempRoot, [&](size_t, Child &child) {
            if (child.status != 0) throw GradeError("la solucion del proyecto no paso el juez");
            times.push_back(printedTimeMs(child.out));
        });
        report.referenceMs = medianMs(times);
    }

    std::set<std::string> reserved = reservedSymbols(fs::path(ownJudge).parent_path(), tempRoot);
    int64_t wallMs = options.wallSeconds > 0 ? options.wallSeconds * 1000 : defaultWallMs(report.referenceMs);
    // The CPU limit lies beyond the wall one: a single thread meets the wall
    // first, and only threads that burn CPU faster meet the CPU limit.
    Limits limits = {wallMs, wallMs / 1000 + 5, options.addressBytes, options.outputBytes};
    std::vector<Job> runs;
    std::vector<size_t> judged;
    for (size_t i = 0; i < submissions.size(); ++i) {
        if (judgeOf[i].empty()) continue;
        runs.push_back({{"stdbuf", "-oL", judgeOf[i], std::to_string(report.referenceMs)}, limits});
        judged.push_back(i);
    }
    for (size_t i : pending) {
        if (!report.submissions[i].verdict.empty()) progress(++finished, total, 0, &report.submissions[i], false);
    }
    int decided = finished;
    runJobs(runs, options.jobs, tempRoot, [&](size_t job, Child &child) {
        GradeRecord &record = report.submissions[judged[job]];
        RunRecord run{child.status, child.signal, child.limit, child.out, child.err,
                      static_cast<int64_t>(child.usage.ru_utime.tv_sec) * 1000 +
                          child.usage.ru_utime.tv_usec / 1000};
        Outcome outcome = classifyRun(run, report.referenceMs);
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
        record.referenceMs = report.referenceMs;
        std::string object = fs::path(judgeOf[judged[job]]).parent_path() / "solucion.o";
        for (const std::string &symbol : definedSymbols(object, false, tempRoot)) {
            if (reserved.count(symbol) != 0) {
                record.warnings.push_back("la solucion define " + symbol +
                                          ", que tambien define la biblioteca o el juez");
            }
        }
        ++finished;
        int left = static_cast<int>(runs.size()) - (finished - decided);
        progress(finished, total, std::min(left, options.jobs), &record, false);
    });
    runExtendedChecks(options, tempRoot, submissions, pending, report);
}

}  // namespace

void installInterruptHandlers() {
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int64_t defaultWallMs(int32_t refMs) { return 3 * static_cast<int64_t>(refMs) + 10000; }

int32_t medianMs(std::vector<int32_t> times) {
    std::sort(times.begin(), times.end());
    return times[(times.size() - 1) / 2];
}

bool inShard(const std::string &name, int index, int count) {
    return static_cast<int>(stableHash(name) % static_cast<uint64_t>(count)) == index - 1;
}

std::string gradingIdentity(const std::string &kit, const std::string &tempRoot) {
    std::string judge = firstLine(runForOutput({kit, "--build"}, tempRoot));
    std::string compilers = runForOutput({kit, "--compilers"}, tempRoot);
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
    report.judgeBuild = gradingBuild(firstLine(runForOutput({options.kit, "--build"}, tempRoot)));
    std::string machine = machineId();
    report.submissions.resize(submissions.size());
    std::vector<std::string> cacheFile =
        cacheFiles(options, submissions, report.judgeBuild, machine, tempRoot);
    int total = static_cast<int>(submissions.size());
    int finished = 0;
    std::vector<size_t> pending;
    for (size_t i = 0; i < submissions.size(); ++i) {
        GradeRecord &record = report.submissions[i];
        record.name = submissions[i].name;
        if (submissions[i].file.empty()) {
            record.verdict = "sin_solucion";
            std::string found;
            for (const std::string &f : submissions[i].found) found += (found.empty() ? "" : ", ") + f;
            record.diagnostic = found.empty() ? "no hay archivo de solucion"
                                              : "varios archivos de solucion: " + found;
        } else if (!options.fresh && !cacheFile[i].empty() && fs::exists(cacheFile[i])) {
            record = fromJson(readWhole(cacheFile[i])).submissions.at(0);
            record.name = submissions[i].name;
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
