// What a grading is told: shared by the grader's command line, the folder's
// grading and its pipeline.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "run/sandbox.h"

namespace grading {

/*
 * What a grading run is told. kit is the build script of the judge's build;
 * wallSeconds 0 derives the time limit from the reference.
 */
struct GradeOptions {
    std::string dir;                                       // the folder of submissions
    std::string kit;                                       // asignarprev-build-judge of this build
    std::string ownSolution;                               // the project's own solution file
    int jobs = 1;                                          // judges and compiles run at once
    std::optional<int32_t> refMs;                          // a given reference, instead of measuring
    int64_t wallSeconds = 0;                               // a judge run's time limit (--limite-tiempo), or 0
    int shardIndex = 1, shardCount = 1;                    // grade only the shardIndex-th of shardCount
    std::string cacheDir;                                  // where results are kept, or "" for none
    bool fresh = false;                                    // ignore the results kept (--de-nuevo)
    run::Isolation isolation = run::Isolation::kReadOnly;  // kNone: --sin-aislamiento
    std::string stepLog;                                   // --registro: where each child is logged, or ""
    std::function<void(const std::string &)> announce;     // hears each phase begin
};

}  // namespace grading
