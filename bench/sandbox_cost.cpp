// What the sandbox and the guard cost: judge runs of the project's own
// solution in pairs started together so that both see the same load, one
// sandboxed under the guard (as every graded run) or under the guard alone,
// and one with neither; and the start-up of a sandboxed, guarded run of true
// against a plain one. Where sandboxes get a cgroup, what it costs too:
// pairs of sandboxed runs, one in a cgroup of its own and one without, and
// the start-up of both.
//   asignarprev-sandbox-cost JUDGE [PAIRS] [STARTS]
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "run/files.h"
#include "run/guard.h"
#include "run/process.h"
#include "run/queue.h"
#include "run/sandbox.h"
#include "verdicts/classify.h"
#include "verdicts/jobs.h"
#include "verdicts/judge_output.h"

extern char **environ;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Returns how long argv takes from its start to its end, in milliseconds.
double spawnMs(const std::vector<std::string> &argv) {
    std::vector<char *> args;
    for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return 0;
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs jobs all at once and returns their children in the order of jobs.
std::vector<run::Child> runTogether(const std::vector<run::Job> &jobs, const std::string &temp) {
    std::vector<run::Child> children(jobs.size());
    run::runJobs(jobs, static_cast<int>(jobs.size()), temp,
                 [&](size_t job, run::Child &child) { children[job] = child; });
    return children;
}

// Runs pairs of first and second together and prints each pair's ratio of
// benchmark times under the heads of the two; returns false when a run
// failed the judge.
bool comparePairs(const run::Job &first, const run::Job &second, const char *heads, int pairs,
                  const std::string &temp) {
    std::vector<double> ratios;
    std::printf("par  %s  razon\n", heads);
    for (int pair = 1; pair <= pairs; ++pair) {
        std::vector<run::Child> runs = runTogether({first, second}, temp);
        double one = verdicts::printedTimeMs(runs[0].out), other = verdicts::printedTimeMs(runs[1].out);
        if (runs[0].status != 0 || runs[1].status != 0 || other <= 0) {
            std::fprintf(stderr, "el par %d no paso el juez\n", pair);
            return false;
        }
        ratios.push_back(one / other);
        std::printf("%3d  %6.0f ms  %6.0f ms  %.4f\n", pair, one, other, ratios.back());
    }
    std::printf("mediana de las razones: %.4f (%+.2f %%)\n", median(ratios), (median(ratios) - 1) * 100);
    return true;
}

// Returns the median of how long job takes, from its start to its end
// through run::runOne, over starts runs.
double medianRunMs(const run::Job &job, int starts, const std::string &temp) {
    std::vector<double> ms;
    for (int i = 0; i < starts; ++i) {
        auto start = std::chrono::steady_clock::now();
        run::runOne(job, temp);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return median(ms);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs("Use: asignarprev-sandbox-cost JUEZ [PARES] [ARRANQUES]\n", stderr);
        return 2;
    }
    std::string judge = argv[1];
    int pairs = argc > 2 ? std::atoi(argv[2]) : 8, starts = argc > 3 ? std::atoi(argv[3]) : 40;
    run::TempFolder temp("asignarprev-sandbox-cost");
    run::Limits limits = verdicts::judgeLimits(0, 600);
    run::installGuard(ASIGNARPREV_BUILD_DIR, temp.path);
    run::Job inSandbox = verdicts::judgeJob(judge, {}, limits, run::Isolation::kReadOnly);
    run::Job guarded = verdicts::judgeJob(judge, {}, limits, run::Isolation::kNone);
    run::Job bare = guarded;
    bare.guard = run::Guard::kNone;
    if (!comparePairs(inSandbox, bare, "aislado   sin nada", pairs, temp.path) ||
        !comparePairs(guarded, bare, "filtrado  sin nada", pairs, temp.path)) {
        return 1;
    }
    // The start-up, timed around a blocking wait: the same command line as
    // every sandboxed run of a judge, around true, against true alone.
    std::vector<double> isolatedMs, plainMs;
    std::vector<std::string> sandboxed =
        run::sandboxCommand({"true"}, temp.path, false, "", {}, run::Guard::kPlain, run::guardIn(temp.path));
    for (int i = 0; i < starts; ++i) {
        isolatedMs.push_back(spawnMs(sandboxed));
        plainMs.push_back(spawnMs({"true"}));
    }
    std::printf("arranque de true: aislado y filtrado %.1f ms, sin nada %.1f ms (medianas de %d)\n", median(isolatedMs),
                median(plainMs), starts);
    if (run::sandboxLimitsMode() == run::CgroupMode::kNone) {
        std::printf("sin cgroup por sandbox en esta maquina: limites por proceso\n");
        return 0;
    }
    std::printf("con cgroup (%s) y sin el, ambos aislados:\n", run::cgroupModeName(run::sandboxLimitsMode()));
    run::Job ungrouped = inSandbox;
    ungrouped.cgroup = false;
    if (!comparePairs(inSandbox, ungrouped, "con cgroup sin cgroup", pairs, temp.path)) return 1;
    run::Job truth = {{"true"}, run::kToolLimits};
    truth.isolation = run::Isolation::kReadOnly;
    run::Job ungroupedTruth = truth;
    ungroupedTruth.cgroup = false;
    std::printf("true aislado de principio a fin: con cgroup %.1f ms, sin cgroup %.1f ms (medianas de %d)\n",
                medianRunMs(truth, starts, temp.path), medianRunMs(ungroupedTruth, starts, temp.path), starts);
    return 0;
}
