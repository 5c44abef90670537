#include "verdicts/classify.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "harness/judge_lines.h"
#include "harness/verdict.h"
#include "run/guard.h"
#include "verdicts/judge_output.h"

namespace verdicts {
namespace {

constexpr char kExtraIncompleteText[] = "las pruebas extendidas terminaron con estado 0 sin su salida completa";

// Returns the figure of line as format (one %.2f and a line feed) prints
// it, or none when line is no such line.
std::optional<double> figureOf(const std::string &line, const std::string &format) {
    size_t at = format.find("%.2f");
    std::string before = format.substr(0, at), after = format.substr(at + 4, format.size() - at - 5);
    if (line.size() <= before.size() + after.size() || line.compare(0, before.size(), before) != 0 ||
        line.compare(line.size() - after.size(), after.size(), after) != 0) {
        return std::nullopt;
    }
    std::string figure = line.substr(before.size(), line.size() - before.size() - after.size());
    char *end = nullptr;
    double value = std::strtod(figure.c_str(), &end);
    if (end != figure.c_str() + figure.size()) return std::nullopt;
    return value;
}

// The gap counts in both directions, so printing too little time is as suspect as printing too
// much. The allowance is a fixed slack plus a share of cpuMs, and a gap exactly equal to it still
// passes.
bool isSuspect(int64_t printedMs, int64_t cpuMs) {
    int64_t difference = printedMs > cpuMs ? printedMs - cpuMs : cpuMs - printedMs;
    return static_cast<double>(difference) >
           static_cast<double>(kSuspectSlackMs) + kSuspectFraction * static_cast<double>(cpuMs);
}

// Returns the guard's line of a run that it ended for a denied call, or "".
std::string deniedCall(const run::Child &child) {
    // The signal is required as well as the text, because the solution's own lines arrive in the
    // same stderr and could start the same way.
    return child.signal == SIGSYS ? lastLineStarting(child.err, run::kDeniedCallPrefix) : "";
}

// Returns the line of a run that a limit stopped: the limit and its figure,
// as in "limite de tiempo_cpu (30 s)"; running out of memory under the
// address-space limit names that limit.
std::string limitDiagnostic(const run::Child &child) {
    std::string limit = child.limit.empty() ? "memoria" : child.limit;
    int64_t value = 0;
    const char *unit = " s";
    if (limit == "tiempo_cpu") value = child.limits.cpuSeconds;
    if (limit == "tiempo_real") value = child.limits.wallMs / 1000;
    if (limit == "salida" || limit == "memoria") {
        unit = " MiB";
        int64_t bytes = limit == "salida"              ? child.limits.outputBytes
                        : child.limits.groupBytes != 0 ? child.limits.groupBytes
                                                       : child.limits.addressBytes;
        value = bytes >> 20;
    }
    return "limite de " + limit + (value > 0 ? " (" + std::to_string(value) + unit + ")" : "");
}

// Returns the line of a run of the extended checks' trees that a signal
// ended: the line that names the tree (a checked run's from the checker,
// which knows the tree, or the program's own finer one of an overflow of
// that same tree), else the signal's name.
std::string crashLine(const run::Child &child, const std::vector<std::string> &err) {
    std::string named = err.empty() ? "" : err.back();
    size_t crash = named.find(harness::kExtraCrashText);
    bool ofTree = crash != std::string::npos || named.find(harness::kExtraOverflowText) != std::string::npos;
    if (!ofTree) return signalName(child.signal);
    std::vector<std::string> own = splitLines(child.ownErr);
    if (child.checked && crash != std::string::npos && !own.empty() &&
        own.back().rfind(named.substr(0, crash) + harness::kExtraOverflowText, 0) == 0) {
        return own.back();
    }
    return named;
}

std::vector<std::string> firstOf(const std::vector<std::string> &lines) {
    // min keeps the end iterator inside the vector when fewer than kOwnLinesKept lines were
    // printed.
    return {lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), kOwnLinesKept))};
}

// Returns the verdict of a run that ended with status 0.
void classifyStatusZero(const run::Child &child, int32_t refMs, Outcome &outcome) {
    JudgeLines judge = findJudgeLines(child.out);
    if (!judge.complete) {
        outcome.verdict = Verdict::kSinVeredicto;
        outcome.diagnostic = "el juez termino con estado 0 sin su salida completa";
    } else if (!child.checked && isSuspect(judge.timeMs.value_or(0), run::cpuMs(child))) {
        // A checked run's time is the checker's, read from the kernel.
        outcome.verdict = Verdict::kSospechosa;
        outcome.diagnostic = "el juez midio " + std::to_string(judge.timeMs.value_or(0)) + " ms y el proceso uso " +
                             std::to_string(run::cpuMs(child)) + " ms de CPU";
    } else if (judge.overheadPct.value_or(0) > harness::kThresholdPct ||
               judge.overheadPct !=
                   harness::computeOverheadPct(static_cast<int32_t>(judge.timeMs.value_or(0)), refMs)) {
        outcome.verdict = Verdict::kSinVeredicto;
        outcome.diagnostic = "el porcentaje impreso no corresponde a los tiempos";
    } else {
        outcome.verdict = Verdict::kCorrecta;
        outcome.caseTitle.clear();
    }
}

// Gives outcome the class of a run that a limit or a signal stopped, and
// returns whether one did.
bool classifyStopped(const run::Child &child, Outcome &outcome) {
    if (std::string denied = deniedCall(child); !denied.empty()) {
        outcome.verdict = Verdict::kSospechosa;
        outcome.diagnostic = denied;
        return true;
    }
    // A checked run's judge writes it among the solution's own lines, where
    // a forged one could only fail the run.
    bool outOfMemory = !lastLineStarting(child.err, kOutOfMemoryPrefix).empty() ||
                       (child.checked && !lastLineStarting(child.ownErr, kOutOfMemoryPrefix).empty()) ||
                       (child.signal == SIGABRT && child.err.find("std::bad_alloc") != std::string::npos);
    if (!child.limit.empty() || outOfMemory) {
        outcome.verdict = Verdict::kLimiteExcedido;
        outcome.limit = child.limit.empty() ? "memoria" : child.limit;
        outcome.diagnostic = limitDiagnostic(child);
    } else if (child.signal != 0) {
        outcome.verdict = Verdict::kErrorDeEjecucion;
        outcome.diagnostic = signalName(child.signal);
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string signalName(int signal) {
    const char *abbrev = sigabbrev_np(signal);
    return abbrev != nullptr ? std::string("SIG") + abbrev : "senal " + std::to_string(signal);
}

Outcome classifyRun(const run::Child &child, int32_t refMs) {
    Outcome outcome;
    outcome.caseTitle = lastTitle(child.out);
    // A checked run's own streams are the solution's alone.
    std::vector<std::string> printed = child.checked ? splitLines(child.ownOut) : solutionLines(child.out);
    outcome.ownLines = static_cast<int64_t>(printed.size());
    outcome.ownOutput = firstOf(printed);
    outcome.ownStderr = firstOf(child.checked ? splitLines(child.ownErr) : solutionErrorLines(child.err));
    JudgeLines judge = findJudgeLines(child.out);
    outcome.timeMs = judge.timeMs;
    outcome.overheadPct = judge.overheadPct;

    if (classifyStopped(child, outcome)) return outcome;
    if (child.status == 0) {
        classifyStatusZero(child, refMs, outcome);
    } else if (!lastLineStarting(child.err, kEndedEarlyLine).empty()) {
        outcome.verdict = Verdict::kSinVeredicto;
        outcome.diagnostic = kEndedEarlyLine;
    } else if (!lastLineStarting(child.err, kImpossibleTimePrefix).empty()) {
        outcome.verdict = Verdict::kSospechosa;
        outcome.diagnostic = lastLineStarting(child.err, kImpossibleTimePrefix);
    } else if (!lastLineStarting(child.err, kAlteredRunPrefix).empty()) {
        outcome.verdict = Verdict::kSospechosa;
        outcome.diagnostic = lastLineStarting(child.err, kAlteredRunPrefix);
    } else if (child.status == 1 && !lastLineStarting(child.err, kTooSlowLine).empty()) {
        // Its benchmark's result line follows every check's: without it, the
        // solution cut the judge's output short (it closed it, say).
        bool result = wasStopped(child.out) || printedTimeMs(child.out) > 0;
        outcome.verdict = result ? Verdict::kDemasiadoLenta : Verdict::kSinVeredicto;
        outcome.diagnostic = result ? kTooSlowLine : "el juez termino con estado 1 sin su salida completa";
    } else if (child.status == 1 && !checkDiagnostic(child.err).empty()) {
        outcome.verdict = Verdict::kIncorrecta;
        outcome.diagnostic = checkDiagnostic(child.err);
    } else {
        outcome.verdict = Verdict::kSinVeredicto;
        outcome.diagnostic = "el juez termino con estado " + std::to_string(child.status) + " sin diagnostico propio";
    }
    return outcome;
}

// Can move a verdict either way between correcta and demasiado_lenta; any other class is returned
// unchanged.
Outcome againstReference(Outcome outcome, const std::string &out, int32_t refMs) {
    if (!passedChecks(outcome.verdict)) return outcome;
    int32_t overheadPct = harness::computeOverheadPct(static_cast<int32_t>(outcome.timeMs.value_or(0)), refMs);
    // A stopped benchmark is too slow by itself, whatever percentage results from a missing time
    // read as 0.
    bool tooSlow = wasStopped(out) || overheadPct > harness::kThresholdPct;
    outcome.overheadPct = overheadPct;
    outcome.verdict = tooSlow ? Verdict::kDemasiadoLenta : Verdict::kCorrecta;
    outcome.diagnostic = tooSlow ? kTooSlowLine : "";
    outcome.caseTitle = tooSlow ? lastTitle(out) : "";
    return outcome;
}

std::string verdictLine(const Outcome &outcome) {
    std::string line = std::string("Veredicto ") + verdictName(outcome.verdict) + ": " + outcome.diagnostic;
    if (!outcome.caseTitle.empty()) line += " (en " + outcome.caseTitle + ")";
    return line;
}

ExtraOutcome classifyExtra(const run::Child &child) {
    ExtraOutcome outcome;
    for (const std::string &line : splitLines(child.out)) {
        if (std::optional<double> ratio = figureOf(line, harness::kLinkRatioFormat)) outcome.linkRatio = ratio;
        if (std::optional<double> growth = figureOf(line, harness::kGrowthFormat)) outcome.growthExponent = growth;
    }
    if (child.status == 0 && child.limit.empty() && outcome.linkRatio && outcome.growthExponent) {
        outcome.verdict = Verdict::kCorrecta;
        return outcome;
    }
    outcome.linkRatio.reset();
    outcome.growthExponent.reset();
    Outcome shortOf = shortRunOutcome(child, kExtraIncompleteText);
    outcome.verdict = shortOf.verdict;
    outcome.diagnostic = shortOf.diagnostic;
    return outcome;
}

Outcome shortRunOutcome(const run::Child &child, const std::string &incomplete) {
    Outcome outcome;
    std::vector<std::string> err = splitLines(child.err);
    if (std::string denied = deniedCall(child); !denied.empty()) {
        outcome.verdict = Verdict::kSospechosa;
        outcome.diagnostic = denied;
    } else if (!child.limit.empty()) {
        outcome.verdict = Verdict::kIncorrecta;
        outcome.diagnostic = limitDiagnostic(child);
    } else if (child.signal != 0) {
        // A crash, as in the judge: the guard's line names the tree, the
        // kernel's status the signal.
        outcome.verdict = Verdict::kErrorDeEjecucion;
        outcome.diagnostic = crashLine(child, err);
    } else if (!lastLineStarting(child.err, kAlteredRunPrefix).empty()) {
        outcome.verdict = Verdict::kSospechosa;
        outcome.diagnostic = lastLineStarting(child.err, kAlteredRunPrefix);
    } else if (child.status == 0 || !lastLineStarting(child.err, kEndedEarlyLine).empty()) {
        // Its lines lost (its output closed, say), or the program ended
        // before its last call: no check of theirs failed.
        outcome.verdict = Verdict::kSinVeredicto;
        outcome.diagnostic = child.status == 0 ? incomplete : kEndedEarlyLine;
    } else {
        outcome.verdict = Verdict::kIncorrecta;
        outcome.diagnostic = err.empty() ? "termino con estado " + std::to_string(child.status) : err.back();
    }
    return outcome;
}

// The extended tests can only replace a pass: a judged failure keeps its own cause, and passing
// extras change nothing. The times of the judged run stay.
Outcome withExtra(Outcome judged, const ExtraOutcome &extra) {
    if (!passedChecks(judged.verdict) || passedChecks(extra.verdict)) return judged;
    judged.verdict = extra.verdict;
    judged.caseTitle = kExtraCase;
    judged.diagnostic = extra.diagnostic;
    return judged;
}

Outcome extraRunOutcome(const run::Child &child) {
    Outcome outcome;
    outcome.caseTitle = kExtraCase;
    ExtraOutcome extra = classifyExtra(child);
    if (classifyStopped(child, outcome)) return outcome;
    if (extra.verdict == Verdict::kCorrecta) {
        outcome.verdict = Verdict::kCorrecta;
    } else if (child.status == 0) {
        outcome.verdict = Verdict::kSinVeredicto;
        outcome.diagnostic = kExtraIncompleteText;
    } else {
        outcome.verdict = extra.verdict;
        outcome.diagnostic = extra.diagnostic;
    }
    return outcome;
}

}  // namespace verdicts
