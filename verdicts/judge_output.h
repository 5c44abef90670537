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

// Returns out without its final line of a passed run and its comparison
// with the argument it was given (the reference and overhead lines), for a
// run that did not pass: its verdict compared it with nothing.
std::string withoutVerdictLines(const std::string &out);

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
std::string lastLineStarting(const std::string &err, const std::string &prefix);

// Returns the size sweep's title, as the judge prints it.
std::string sweepTitle();

// Which of the judge's check diagnostics a line is (harness/judge_lines.h).
enum class DiagnosticKind { kNone, kFirstNull, kSecondNull, kLabelsDiffer, kOneNull, kOtherNode, kWrongValue };

/*
 * A check diagnostic read back: its kind and what it names. first and second
 * are its numbers in the order the line gives them (kLabelsDiffer's and
 * kOtherNode's two labels, kWrongValue's expected and actual values); label
 * is the word that kFirstNull and kSecondNull give as the other tree's label,
 * as written. Whatever a kind does not name stays 0 or empty.
 */
struct Diagnostic {
    DiagnosticKind kind = DiagnosticKind::kNone;
    int first = 0, second = 0;
    std::string label;
};

// Returns the diagnostic that line is, read as scanf reads the judge's
// formats (a space matches any run of spaces, a number may be followed by
// anything), or kind kNone when it is none.
Diagnostic readDiagnostic(const std::string &line);

// The judge's lines and line beginnings that the verdict rests on.
extern const std::string kPassedLine;
extern const std::string kTooSlowLine;
extern const std::string kEndedEarlyLine;
extern const std::string kImpossibleTimePrefix;
extern const std::string kAlteredRunPrefix;
extern const std::string kOutOfMemoryPrefix;

}  // namespace verdicts
