// The jobs that judging needs, each a program run under limits: building a
// judge around a solution file (a sandboxed compile with a copy of the
// build's kit and of the file alone, its judge moved into a folder of judges
// kept by content), a judge run, a probe, a round and the listing of an
// object's symbols.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/process.h"

namespace verdicts {

// Returns the job that runs a copy of the judge at path with args under
// limits, isolated as isolation says (writable where keep names a file of
// its folder to read back, such as "ref"'s tiempo-ref.txt), under the
// checker (checker/): the run's out and err are the checker's, the judge's
// lines, and its ownOut and ownErr the solution's output.
run::Job judgeJob(const std::string &judge, const std::vector<std::string> &args, const run::Limits &limits,
                  run::Isolation isolation, const std::string &keep = "");

// Returns the limits of a judge run against refMs: limitSeconds of CPU time
// (0 derives it from the reference: beyond where a round's judged run stops
// early), the same wall time for a run that does not run, 2 GiB (a process,
// and a sandbox's whole cgroup), 16 MiB a stream.
run::Limits judgeLimits(int32_t refMs, int64_t limitSeconds);

// Returns a warning for a time limit of limitSeconds when a correct solution,
// as slow as the threshold allows against a judge run of the project's own
// solution that used ownCpuMs, would meet it; "" otherwise.
std::string limitWarning(int64_t limitSeconds, int64_t ownCpuMs);

// The extended checks' CPU limit, in seconds: they take a second or two for
// a linear solution and some twenty for a quadratic one.
constexpr int64_t kExtraSeconds = 120;

// Returns the job that runs a copy of the program at path with args under
// limits, isolated as isolation says, under guard.
run::Job programJob(const std::string &program, const std::vector<std::string> &args, const run::Limits &limits,
                    run::Isolation isolation, run::Guard guard);

// Returns the job that runs a copy of the extended checks at path with args,
// under their limits (kExtraSeconds), isolated as isolation says, under the
// checker (programJob): the run's out and err are the checker's, with the
// profile's figures, and its ownOut and ownErr the solution's output.
run::Job extraJob(const std::string &checks, const std::vector<std::string> &args, run::Isolation isolation);

// Returns the job of a probe of judge under limits, isolated as isolation says.
run::Job probeJob(const std::string &judge, const run::Limits &limits, run::Isolation isolation);

// Returns the judged run of a round: solutionJudge with the argument
// stopMs, under the limits of a run against the larger of refMs and
// stopMs / kStopFactor, isolated as isolation says, and grouped with the
// next job (run/queue.h).
run::Job roundJudgedJob(const std::string &solutionJudge, int32_t refMs, int32_t stopMs, int64_t limitSeconds,
                        run::Isolation isolation);

// The most seconds that a judge run may be given (--limite-tiempo, in make
// judge and the grader alike): a day.
constexpr int64_t kMostWallSeconds = 86400;

// Returns text as --limite-tiempo's seconds, a whole number from 1 to
// kMostWallSeconds, or nothing.
std::optional<int64_t> wallSecondsOf(const std::string &text);

// Returns the project's own run of a round: refJudge plain under
// judgeLimits(refMs, 0), isolated as isolation says.
run::Job ownRoundJob(const std::string &refJudge, int32_t refMs, run::Isolation isolation);

// Returns the two jobs of a round, the judged run first (roundJudgedJob),
// then the project's own beside it (ownRoundJob): a pair.
std::vector<run::Job> roundJobs(const std::string &solutionJudge, const std::string &refJudge, int32_t refMs,
                                int32_t stopMs, int64_t limitSeconds, run::Isolation isolation);

// Returns the job that lists what the object at object calls and defines,
// for findingsOf.
run::Job symbolsJob(const std::string &object);

// Returns the job that builds, with kit (a build's asignarprev-build-judge,
// beside its archives/ and include/), the judge around solution, or with
// extra the extended checks.
run::Job compileJob(const std::string &kit, const std::string &solution, bool extra, run::Isolation isolation);

// Returns the job that builds, with kit, the memory-checked program around
// solution (asignarprev-build-judge --memoria).
run::Job memoryCompileJob(const std::string &kit, const std::string &solution, run::Isolation isolation);

// Returns the path of the judge that a finished compile built, moved into
// judgesDir (or the one of the same key already there); throws
// run::Fault when there is none to move.
std::string installJudge(const run::Child &compile, const std::string &judgesDir);

}  // namespace verdicts
