// What the sandbox and the guard cost: judge runs of the project's own
// solution in threes, one sandboxed under the guard, one under the guard
// alone and one with neither, started together so that all see the same
// load, and the start-up of a sandboxed, guarded run of true against a
// plain one.
//   asignarprev-sandbox-cost JUDGE [TRIOS] [STARTS]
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

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs("Use: asignarprev-sandbox-cost JUEZ [TRIOS] [ARRANQUES]\n", stderr);
        return 2;
    }
    std::string judge = argv[1];
    int trios = argc > 2 ? std::atoi(argv[2]) : 8, starts = argc > 3 ? std::atoi(argv[3]) : 40;
    run::TempFolder temp("asignarprev-sandbox-cost");
    run::installGuard(ASIGNARPREV_BUILD_DIR, temp.path);
    run::Limits limits = verdicts::judgeLimits(0, 600);
    run::Job plain = verdicts::judgeJob(judge, {}, limits, run::Isolation::kNone);
    plain.guard = run::Guard::kNone;
    std::vector<double> guardRatios, sandboxRatios;
    std::printf("trio  aislado y filtrado  solo filtrado  sin nada   razones\n");
    for (int trio = 1; trio <= trios; ++trio) {
        std::vector<run::Child> runs =
            runTogether({verdicts::judgeJob(judge, {}, limits, run::Isolation::kReadOnly),
                         verdicts::judgeJob(judge, {}, limits, run::Isolation::kNone), plain},
                        temp.path);
        double sandboxed = verdicts::printedTimeMs(runs[0].out), guarded = verdicts::printedTimeMs(runs[1].out),
               bare = verdicts::printedTimeMs(runs[2].out);
        if (runs[0].status != 0 || runs[1].status != 0 || runs[2].status != 0 || bare <= 0) {
            std::fprintf(stderr, "el trio %d no paso el juez\n", trio);
            return 1;
        }
        sandboxRatios.push_back(sandboxed / bare);
        guardRatios.push_back(guarded / bare);
        std::printf("%3d   %9.0f ms  %10.0f ms  %6.0f ms  %.4f %.4f\n", trio, sandboxed, guarded, bare,
                    sandboxRatios.back(), guardRatios.back());
    }
    std::printf("medianas de las razones: aislado y filtrado %.4f (%+.2f %%), solo filtrado %.4f (%+.2f %%)\n",
                median(sandboxRatios), (median(sandboxRatios) - 1) * 100, median(guardRatios),
                (median(guardRatios) - 1) * 100);
    // The start-up, timed around a blocking wait: the same command line as
    // every sandboxed run of a judge, around true, against true alone.
    std::vector<double> isolatedMs, plainMs;
    std::vector<std::string> sandboxed =
        run::sandboxCommand({"true"}, temp.path, false, "", {}, run::Guard::kPlain, run::guardProgram());
    for (int i = 0; i < starts; ++i) {
        isolatedMs.push_back(spawnMs(sandboxed));
        plainMs.push_back(spawnMs({"true"}));
    }
    std::printf("arranque de true: aislado y filtrado %.1f ms, sin nada %.1f ms (medianas de %d)\n", median(isolatedMs),
                median(plainMs), starts);
    return 0;
}
