// Reading a judge's output from outside: its time line, its early stop, the
// case it reached, the line sequence of a correct run, its diagnostics, and
// what the solution printed among them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace verdicts {

// Returns text split at its line feeds, without them (no last empty line).
std::vector<std::string> splitLines(const std::string &text);

// Returns the time of the judge's "Tiempo = N milisegundos" line in out, or 0
// when there is none (the judge omits it for 0 ms).
int32_t printedTimeMs(const std::string &out);

// Returns whether the judge's output says that its benchmark stopped early.
bool wasStopped(const std::string &out);

// Returns the size after whose trees the judge's benchmark stopped early, or
// 0 when it did not stop.
int32_t stoppedAfterSize(const std::string &out);

// Returns out up to its benchmark result: everything before the time line or
// the early-stop line, which depend on the judge's argument.
std::string beforeBenchmarkResult(const std::string &out);

// Returns out without its final line of a passed run, for a run that did not pass.
std::string withoutPassedLine(const std::string &out);

// Returns the last of the judge's case and phase titles in out, or "".
std::string lastTitle(const std::string &out);

/*
 * The judge's lines found in standard output, in order, the solution's own
 * lines left out. complete says whether the whole output of a correct run
 * with a reference was found; the figures are those of its lines.
 */
struct JudgeLines {
    bool complete = false;
    std::optional<int64_t> timeMs, overheadPct;
};

// Returns the judge's lines of a correct run found in out, in their order.
JudgeLines findJudgeLines(const std::string &out);

// Returns the lines of out that the judge never prints: the solution's own.
std::vector<std::string> solutionLines(const std::string &out);

// Returns the lines of err that the judge never writes: the solution's own
// (an assert's line, its own checks).
std::vector<std::string> solutionErrorLines(const std::string &err);

// Returns the last line of err that is one of the judge's check diagnostics, or "".
std::string checkDiagnostic(const std::string &err);

// Returns the last line of err that starts with prefix, or "".
std::string lastLineStarting(const std::string &err, const char *prefix);

// The judge's texts that the verdict rests on.
extern const char kPassedLine[];
extern const char kTooSlowLine[];
extern const char kEndedEarlyLine[];
extern const char kImpossibleTimePrefix[];
extern const char kOutOfMemoryPrefix[];

}  // namespace verdicts
