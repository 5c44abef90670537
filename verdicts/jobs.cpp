#include "verdicts/jobs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "harness/benchmark.h"
#include "harness/verdict.h"
#include "run/fault.h"
#include "run/files.h"
#include "run/parse.h"
#include "verdicts/rounds.h"

namespace verdicts {

namespace fs = std::filesystem;

run::Job judgeJob(const std::string &judge, const std::vector<std::string> &args, const run::Limits &limits,
                  run::Isolation isolation, const std::string &keep) {
    if (isolation != run::Isolation::kNone && !keep.empty()) isolation = run::Isolation::kWritable;
    // The checker prints the judge's lines, each as it comes: the judge's own
    // streams are the solution's output, read by nobody as they come.
    std::vector<std::string> argv = {"./" + std::filesystem::path(judge).filename().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    run::Job job = {argv, limits, keep, {judge}, "", isolation};
    job.guard = run::Guard::kChecked;
    // The checker's own copies of the trees it checks, tens of MiB, beside
    // a judge that may reach its own limit.
    job.limits.groupBytes = limits.addressBytes + (int64_t{256} << 20);
    return job;
}

run::Limits judgeLimits(int32_t refMs, int64_t limitSeconds) {
    // A round's judged run stops early at 1.8 times twice the reference; the
    // checks before the benchmark take a fraction of a second.
    int64_t seconds = limitSeconds > 0 ? limitSeconds : (4 * static_cast<int64_t>(refMs) + 10999) / 1000;
    return {seconds * 1000, seconds, int64_t{2} << 30, int64_t{16} << 20};
}

std::string limitWarning(int64_t limitSeconds, int64_t ownCpuMs) {
    int64_t neededMs = ownCpuMs * (100 + harness::kThresholdPct) / 100;
    if (limitSeconds <= 0 || limitSeconds * 1000 >= neededMs) return "";
    char line[256];
    std::snprintf(line, sizeof line,
                  "Advertencia: --limite-tiempo %lld s es menos de los %.1f s de CPU que puede usar una "
                  "solucion correcta (la del proyecto uso %.1f s): las lentas pero correctas terminaran "
                  "como limite_excedido",
                  static_cast<long long>(limitSeconds), static_cast<double>(neededMs) / 1000,
                  static_cast<double>(ownCpuMs) / 1000);
    return line;
}

run::Job programJob(const std::string &program, const std::vector<std::string> &args, const run::Limits &limits,
                    run::Isolation isolation, run::Guard guard) {
    // The guard starts it with its standard output line buffered, so that
    // every title is out as it is printed.
    std::vector<std::string> argv = {"./" + std::filesystem::path(program).filename().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    run::Job job = {argv, limits, "", {program}, "", isolation};
    job.guard = guard;
    return job;
}

run::Job extraJob(const std::string &checks, const std::vector<std::string> &args, run::Isolation isolation) {
    return programJob(checks, args, judgeLimits(0, kExtraSeconds), isolation, run::Guard::kCheckedExtended);
}

run::Job probeJob(const std::string &judge, const run::Limits &limits, run::Isolation isolation) {
    return judgeJob(judge, {std::to_string(kProbeArgMs)}, limits, isolation);
}

run::Job roundJudgedJob(const std::string &solutionJudge, int32_t refMs, int32_t stopMs, int64_t limitSeconds,
                        run::Isolation isolation) {
    // A later round's higher bound gets limits to match, so that its stop
    // comes before its CPU limit.
    int32_t limitRefMs = std::max(refMs, static_cast<int32_t>(stopMs / kStopFactor));
    run::Job judged =
        judgeJob(solutionJudge, {std::to_string(stopMs)}, judgeLimits(limitRefMs, limitSeconds), isolation);
    judged.groupedWithNext = true;
    return judged;
}

run::Job ownRoundJob(const std::string &refJudge, int32_t refMs, run::Isolation isolation) {
    return judgeJob(refJudge, {}, judgeLimits(refMs, 0), isolation);
}

std::vector<run::Job> roundJobs(const std::string &solutionJudge, const std::string &refJudge, int32_t refMs,
                                int32_t stopMs, int64_t limitSeconds, run::Isolation isolation) {
    return {roundJudgedJob(solutionJudge, refMs, stopMs, limitSeconds, isolation),
            ownRoundJob(refJudge, refMs, isolation)};
}

run::Job symbolsJob(const std::string &object) { return {{"nm", "-P", object}, run::kToolLimits}; }

namespace {

// Returns the job that builds, with kit, the program that flag ("" for the
// judge) names around solution.
run::Job kitJob(const std::string &kit, const std::string &solution, const std::string &flag,
                run::Isolation isolation) {
    // The build's link names its latest kit: the job copies the kit's own
    // folder.
    std::error_code error;
    fs::path script = fs::canonical(kit, error);
    if (error) script = kit;
    fs::path kitDir = script.parent_path();
    std::string name = "./" + fs::path(solution).filename().string();
    std::vector<std::string> argv = {"./" + script.filename().string()};
    if (!flag.empty()) argv.push_back(flag);
    argv.insert(argv.end(), {name, "judges"});
    // The compile writes its judge in its own folder, which it alone sees.
    if (isolation != run::Isolation::kNone) isolation = run::Isolation::kWritable;
    return {argv,     run::kToolLimits,
            "",       {script.string(), (kitDir / "archives").string(), (kitDir / "include").string(), solution},
            "judges", isolation};
}

}  // namespace

std::optional<int64_t> wallSecondsOf(const std::string &text) { return run::wholeNumber(text, 1, kMostWallSeconds); }

run::Job compileJob(const std::string &kit, const std::string &solution, bool extra, run::Isolation isolation) {
    return kitJob(kit, solution, extra ? "--extra" : "", isolation);
}

run::Job memoryCompileJob(const std::string &kit, const std::string &solution, run::Isolation isolation) {
    return kitJob(kit, solution, "--memoria", isolation);
}

std::string installJudge(const run::Child &compile, const std::string &judgesDir) {
    // The script prints judges/KEY/PROGRAM, relative to its folder.
    fs::path built = run::firstLine(compile.out);
    if (compile.collected.empty() || built.empty()) {
        run::removeInBackground(compile.collected);
        throw run::Fault("la compilacion no dejo un juez");
    }
    fs::path key = built.parent_path().filename();
    fs::path target = fs::path(judgesDir) / key;
    std::error_code error;
    fs::create_directories(judgesDir, error);
    // Another build of the same key may have won: its judge is the same.
    if (std::rename((fs::path(compile.collected) / key).c_str(), target.c_str()) != 0 && !fs::exists(target, error)) {
        run::removeInBackground(compile.collected);
        throw run::Fault("no se puede guardar el juez en " + target.string());
    }
    run::removeInBackground(compile.collected);
    return (target / built.filename()).string();
}

}  // namespace verdicts
