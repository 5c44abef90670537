#include "verdicts/classify.h"

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "harness/verdict.h"
#include "verdicts/judge_output.h"

namespace verdicts {
namespace {

bool isSuspect(int64_t printedMs, int64_t cpuMs) {
    int64_t difference = printedMs > cpuMs ? printedMs - cpuMs : cpuMs - printedMs;
    return static_cast<double>(difference) >
           static_cast<double>(kSuspectSlackMs) + kSuspectFraction * static_cast<double>(cpuMs);
}

std::vector<std::string> firstOf(const std::vector<std::string> &lines) {
    return {lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), kExtraOutputLines))};
}

// Returns the verdict of a run that ended with status 0.
void classifyStatusZero(const RunRecord &run, int32_t refMs, Outcome &outcome) {
    JudgeLines judge = findJudgeLines(run.out);
    if (!judge.complete) {
        outcome.verdict = Verdict::kSinVeredicto;
        outcome.diagnostic = "el juez termino con estado 0 sin su salida completa";
    } else if (isSuspect(judge.timeMs.value_or(0), run.cpuMs)) {
        outcome.verdict = Verdict::kSospechosa;
        outcome.diagnostic = "el juez midio " + std::to_string(judge.timeMs.value_or(0)) + " ms y el proceso uso " +
                             std::to_string(run.cpuMs) + " ms de CPU";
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

}  // namespace

RunRecord recordOf(const run::Child &child) {
    return {child.status, child.signal, child.limit, child.out, child.err, run::cpuMs(child)};
}

Outcome classifyRun(const RunRecord &run, int32_t refMs) {
    Outcome outcome;
    outcome.caseTitle = lastTitle(run.out);
    std::vector<std::string> printed = solutionLines(run.out);
    outcome.extraLines = static_cast<int64_t>(printed.size());
    outcome.extraOutput = firstOf(printed);
    outcome.extraStderr = firstOf(solutionErrorLines(run.err));
    JudgeLines judge = findJudgeLines(run.out);
    outcome.timeMs = judge.timeMs;
    outcome.overheadPct = judge.overheadPct;

    bool outOfMemory = !lastLineStarting(run.err, kOutOfMemoryPrefix).empty() ||
                       (run.signal == SIGABRT && run.err.find("std::bad_alloc") != std::string::npos);
    if (!run.limit.empty() || outOfMemory) {
        outcome.verdict = Verdict::kLimiteExcedido;
        outcome.limit = run.limit.empty() ? "memoria" : run.limit;
        outcome.diagnostic = "limite de " + outcome.limit;
    } else if (run.signal != 0) {
        outcome.verdict = Verdict::kErrorDeEjecucion;
        const char *abbrev = sigabbrev_np(run.signal);
        outcome.diagnostic = abbrev != nullptr ? std::string("SIG") + abbrev : "senal " + std::to_string(run.signal);
    } else if (run.status == 0) {
        classifyStatusZero(run, refMs, outcome);
    } else if (!lastLineStarting(run.err, kEndedEarlyLine).empty()) {
        outcome.verdict = Verdict::kSinVeredicto;
        outcome.diagnostic = kEndedEarlyLine;
    } else if (!lastLineStarting(run.err, kImpossibleTimePrefix).empty()) {
        outcome.verdict = Verdict::kSospechosa;
        outcome.diagnostic = lastLineStarting(run.err, kImpossibleTimePrefix);
    } else if (run.status == 1 && !lastLineStarting(run.err, kTooSlowLine).empty()) {
        outcome.verdict = Verdict::kDemasiadoLenta;
        outcome.diagnostic = kTooSlowLine;
    } else if (run.status == 1 && !checkDiagnostic(run.err).empty()) {
        outcome.verdict = Verdict::kIncorrecta;
        outcome.diagnostic = checkDiagnostic(run.err);
    } else {
        outcome.verdict = Verdict::kSinVeredicto;
        outcome.diagnostic = "el juez termino con estado " + std::to_string(run.status) + " sin diagnostico propio";
    }
    return outcome;
}

Outcome againstReference(Outcome outcome, const std::string &out, int32_t refMs) {
    if (!passedChecks(outcome.verdict)) return outcome;
    int32_t overheadPct = harness::computeOverheadPct(static_cast<int32_t>(outcome.timeMs.value_or(0)), refMs);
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

ExtraOutcome classifyExtra(const RunRecord &run) {
    ExtraOutcome outcome;
    for (const std::string &line : splitLines(run.out)) {
        double value = 0;
        if (std::sscanf(line.c_str(), "Enlazar cuesta %lf veces lo de la referencia", &value) == 1) {
            outcome.linkRatio = value;
        }
        if (std::sscanf(line.c_str(), "Exponente de crecimiento: %lf", &value) == 1) {
            outcome.growthExponent = value;
        }
    }
    if (run.status == 0 && run.limit.empty() && outcome.linkRatio && outcome.growthExponent) {
        outcome.verdict = Verdict::kCorrecta;
        return outcome;
    }
    outcome.verdict = Verdict::kIncorrecta;
    outcome.linkRatio.reset();
    outcome.growthExponent.reset();
    std::vector<std::string> err = splitLines(run.err);
    if (!run.limit.empty()) {
        outcome.diagnostic = "limite de " + run.limit;
    } else if (run.signal != 0) {
        outcome.diagnostic = "termino por la senal " + std::to_string(run.signal);
    } else {
        outcome.diagnostic = err.empty() ? "termino con estado " + std::to_string(run.status) : err.back();
    }
    return outcome;
}

}  // namespace verdicts
