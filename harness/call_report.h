// The judge's side of a checked run. When a checker watches the judge from
// outside its process (checker/), the judge reports every call of
// asignarPrev to it and waits for its word, and prints and checks nothing
// itself: the checker reads what each call left from the process's memory
// and writes every line of the judge's. Without a checker nothing changes.
#pragma once

#include <cstdint>

#include "tree/asignar_prev.h"

namespace harness {

// The environment variable that names the checker's descriptor.
constexpr char kCheckerFdVariable[] = "ASIGNARPREV_VERIFICADOR";

// What a report is about, in the order a run sends them.
enum class ReportKind : int32_t {
    kFixedCase,       // after the call of fixed case index
    kSweepCall,       // after the sweep's call index, of 3 per size
    kBenchmarkStart,  // right before the timed span
    kBenchmarkCall,   // after the benchmark's call index, of 3 per size
    kBenchmarkSize,   // after the trees of size index are released
    kEnd,             // after the benchmark, or the run's last call
    // The memory-checked program's and the extended checks' own calls
    // (extra/), answered as ask() says:
    kLargestCall,  // after the call of the benchmark's largest tree of shape index
    kExtraBefore,  // before the extended checks' call index: the tree's root, the variable's node (last)
    kExtraAfter,   // after that call: the variable's node (last)
    kProfileStep,  // the profile's step index done (root: its tree): the reply is the next step
};

/*
 * One report as the judge sends it: its kind, its index within its kind,
 * and the addresses that the call left in the judge's memory: the tree's
 * root, the node in the predecessor variable and the sentinel (0 where a
 * kind has none). A claim: the checker counts the reports itself and reads
 * what the addresses hold from outside.
 */
struct CallReport {
    ReportKind kind;
    int32_t index;
    uint64_t root, last, sentinel;
};

// The checker's reply: go on, or stop the benchmark, whose time so far
// already decides its verdict.
constexpr char kGoOn = 0;
constexpr char kStop = 1;

// Returns whether a checker watches this run (kCheckerFdVariable names its
// descriptor); read once.
bool checked();

// Sends the report of kind, index and the three nodes to the checker and
// waits for its reply; returns whether to stop. Exits 1 when the checker
// cannot be reached.
bool report(ReportKind kind, int32_t index, const Node *root = nullptr, const Node *last = nullptr,
            const Node *sentinel = nullptr);

// Sends the report as report() does and returns the checker's reply, a
// whole number (kGoOn, kStop, or a profile step: extra/profile.h).
int32_t ask(ReportKind kind, int32_t index, const Node *root = nullptr, const Node *last = nullptr,
            const Node *sentinel = nullptr);

}  // namespace harness
