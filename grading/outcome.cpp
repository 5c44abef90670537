/*
 * Turns the captured exit status, signal, limit and text of a finished run into a verdict with its
 * diagnostic. classifyRun splits both streams into lines, counts the solution's own lines and
 * walks standard output through an ordered list of the lines a correct run prints. It then decides
 * by precedence: limits first, then signals, then status 0, where output and times must agree, and
 * last the messages on standard error. classifyExtra does the simpler job for the extended checks.
 * Nothing is kept between calls except the list of expected lines, built once.
 */
#include "outcome.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "verdict.h"

namespace grading {
namespace {

const char kRule31[] = "===============================";
const char kRule34[] = "==================================";
// The order matters: makeCorrectRun expects the first seven as consecutive lines and the eighth,
// by its index, between two rules. A title added here needs both places changed.
const char *const kTitles[] = {
    "Caso arbol nulo: debe continuar vacio",
    "Caso arbol de un nodo con x=5",
    "Caso abb de un nodo x=1 con subarbol derecho x=2",
    "Caso abb de un nodo x=2 con subarbol izquierdo x=1",
    "Caso abb de un nodo x=2 con subarboles izquierdo y derecho",
    "Caso abb del enunciado",
    "Caso abbs de 1 a 100 nodos, equilibrado, desequilibrado por izquierda y derecha",
    "Benchmark de asignarPrev",
};
// Matched as a whole line of standard output, whereas the four texts after it are looked for as
// the start of a line of standard error.
const char kPassed[] = "Felicitaciones: su solucion es correcta y eficiente";
const char kTooSlow[] = "Lo siento: su solucion es demasiado lenta";
const char kEndedEarly[] = "La solucion termino el proceso antes del veredicto";
const char kImpossibleTime[] = "Tiempo imposible: ";
const char kOutOfMemory[] = "Memoria agotada";
const char *const kDiagnostics[] = {"Arboles distintos: ", "Etiquetas de arboles son distintas: ",
                                    "No son el mismo arbol.  ", "El valor retornado debio ser "};

/*
 * One line of the judge's output: text exactly, or, when numeric, text, a
 * whole number and suffix. An optional line may be missing.
 */
struct Pattern {
    // The whole line when suffix is null, otherwise only what comes before the number.
    const char *text;
    const char *suffix;  // non-null for a line with a number
    bool optional;
};

// The time line, which the judge omits for 0 ms.
const Pattern kTimeLine = {"Tiempo = ", " milisegundos", true};

// The judge's whole output of a correct run with a reference, in order.
std::vector<Pattern> makeCorrectRun() {
    std::vector<Pattern> lines = {{kRule31, nullptr, false},
                                  {"Tests de la funcion asignarPrev", nullptr, false},
                                  {kRule31, nullptr, false},
                                  {"", nullptr, false}};
    for (int i = 0; i < 7; ++i) lines.push_back({kTitles[i], nullptr, false});
    lines.insert(lines.end(), {{"", nullptr, false},
                               {kRule34, nullptr, false},
                               {kTitles[7], nullptr, false},
                               {kRule34, nullptr, false},
                               {"", nullptr, false},
                               kTimeLine,
                               {"Tiempo de referencia = ", " milisegundos", false},
                               {"Porcentaje de sobrecosto de asignarPrev: ", " %", false},
                               {kPassed, nullptr, false}});
    return lines;
}

// The list is built on the first call and lives until the program ends, so callers may hold the
// reference.
const std::vector<Pattern> &correctRun() {
    static const std::vector<Pattern> lines = makeCorrectRun();
    return lines;
}

// Inner blank lines are kept, since the expected output contains some, but a final newline adds no
// empty line: "a\n\nb\n" gives "a", "" and "b". A last line without a newline still counts, and
// empty text gives no lines.
std::vector<std::string> splitLines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool startsWith(const std::string &line, const char *prefix) {
    // compare stops at the end of line, so a line shorter than prefix is simply unequal.
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// Returns the number of line when it is pattern's text, a whole number and
// its suffix; nothing otherwise. Exact patterns give 0.
std::optional<int64_t> match(const std::string &line, const Pattern &pattern) {
    if (pattern.suffix == nullptr) {
        if (line == pattern.text) return 0;
        return std::nullopt;
    }
    // In "Tiempo = 250 milisegundos" the text takes 9 characters and the suffix 13 of the 25,
    // which leaves the 3 digits. Requiring more than 22 characters keeps text and suffix from
    // overlapping and leaves digits non-empty for the look at digits[0].
    size_t textLength = std::strlen(pattern.text), suffixLength = std::strlen(pattern.suffix);
    if (!startsWith(line, pattern.text) || line.size() <= textLength + suffixLength ||
        line.compare(line.size() - suffixLength, suffixLength, pattern.suffix) != 0) {
        return std::nullopt;
    }
    std::string digits = line.substr(textLength, line.size() - textLength - suffixLength);
    size_t first = digits[0] == '-' ? 1 : 0;
    // Refuses a lone minus sign, and caps the length at 12 characters, sign included, so that
    // strtoll cannot overflow.
    if (first == digits.size() || digits.size() > 12) return std::nullopt;
    for (size_t i = first; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return std::nullopt;
    }
    return std::strtoll(digits.c_str(), nullptr, 10);
}

/*
 * The judge's lines found in standard output, in order, the solution's own
 * lines left out. complete says whether the whole output of a correct run
 * was found.
 */
struct JudgeLines {
    bool complete = false;
    int64_t matched = 0;
    // timeMs stays empty when the time line was omitted, even in a complete run; classifyRun then
    // reads it as 0.
    std::optional<int64_t> timeMs, overheadPct;
};

// Keeps one position in the expected list, which only moves forward. A line that does not fit
// there is passed over as the solution's, so output mixed between the judge's lines does not break
// the match, but judge lines out of order do.
JudgeLines findJudgeLines(const std::vector<std::string> &lines) {
    const std::vector<Pattern> &expected = correctRun();
    JudgeLines found;
    size_t next = 0;
    for (const std::string &line : lines) {
        if (next == expected.size()) break;
        std::optional<int64_t> value = match(line, expected[next]);
        // An optional line may be missing: then the line may be the one after it.
        if (!value && expected[next].optional && next + 1 < expected.size()) {
            value = match(line, expected[next + 1]);
            if (value) ++next;
        }
        // Tests whether there is a value, not the value itself: an exact line matches with 0.
        if (!value) continue;
        if (std::strcmp(expected[next].text, kTimeLine.text) == 0) found.timeMs = value;
        if (expected[next].suffix != nullptr && std::strcmp(expected[next].suffix, " %") == 0) {
            found.overheadPct = value;
        }
        ++next;
        ++found.matched;
    }
    // Compares the position rather than matched, because a skipped time line advances next twice
    // for one match: such a run matches 19 of the 20 patterns and is still complete.
    found.complete = next == expected.size();
    return found;
}

// Ignores order and position, unlike findJudgeLines. A blank line fits the empty pattern, so blank
// lines are not counted as the solution's.
bool isKnownJudgeLine(const std::string &line) {
    for (const Pattern &pattern : correctRun()) {
        if (match(line, pattern)) return true;
    }
    return startsWith(line, "Benchmark detenido tras los arboles de ");
}

std::string lastTitle(const std::vector<std::string> &lines) {
    std::string title;
    for (const std::string &line : lines) {
        for (const char *known : kTitles) {
            if (line == known) title = line;
        }
    }
    return title;
}

// Returns the last line of err that starts with one of prefixes, or "".
template <size_t N>
std::string lastLineStarting(const std::vector<std::string> &err, const char *const (&prefixes)[N]) {
    std::string found;
    for (const std::string &line : err) {
        for (const char *prefix : prefixes) {
            if (startsWith(line, prefix)) found = line;
        }
    }
    return found;
}

// An empty result can stand for "not found" because the prefixes passed here are not empty.
bool hasLineStarting(const std::vector<std::string> &err, const char *prefix) {
    const char *const prefixes[] = {prefix};
    return !lastLineStarting(err, prefixes).empty();
}

// The gap counts in both directions. With 2000 ms of CPU the allowance is 300 + 200 = 500 ms, so a
// printed 1500 or 2500 is accepted and 1400 is suspect.
bool isSuspect(int64_t printedMs, int64_t cpuMs) {
    int64_t difference = printedMs > cpuMs ? printedMs - cpuMs : cpuMs - printedMs;
    return static_cast<double>(difference) >
           static_cast<double>(kSuspectSlackMs) + kSuspectFraction * static_cast<double>(cpuMs);
}

}  // namespace

Outcome classifyRun(const RunRecord &run, int32_t refMs) {
    std::vector<std::string> out = splitLines(run.out);
    std::vector<std::string> err = splitLines(run.err);
    Outcome outcome;
    outcome.caseTitle = lastTitle(out);
    for (const std::string &line : out) {
        if (isKnownJudgeLine(line)) continue;
        // Counts past kExtraOutputLines too, so the total stays right when the kept lines are cut.
        ++outcome.extraLines;
        if (outcome.extraOutput.size() < kExtraOutputLines) outcome.extraOutput.push_back(line);
    }
    JudgeLines judge = findJudgeLines(out);
    outcome.timeMs = judge.timeMs;
    outcome.overheadPct = judge.overheadPct;

    // Memory can run out without a limit of the grader firing: either the message is on standard
    // error, or an uncaught std::bad_alloc aborted the process.
    bool outOfMemory = hasLineStarting(err, kOutOfMemory) ||
                       (run.signal == SIGABRT && run.err.find("std::bad_alloc") != std::string::npos);
    // Must come before the signal test: a run killed for a limit also has a signal and would
    // otherwise be reported as a crash.
    if (!run.limit.empty() || outOfMemory) {
        outcome.verdict = "limite_excedido";
        outcome.limit = run.limit.empty() ? "memoria" : run.limit;
        outcome.diagnostic = "limite de " + outcome.limit;
        return outcome;
    }
    if (run.signal != 0) {
        outcome.verdict = "error_de_ejecucion";
        // Gives the name without its prefix, such as "SEGV", or null for a number it does not
        // know, which is then printed instead.
        const char *abbrev = sigabbrev_np(run.signal);
        outcome.diagnostic = abbrev != nullptr ? std::string("SIG") + abbrev
                                               : "senal " + std::to_string(run.signal);
        return outcome;
    }
    if (run.status == 0) {
        // Status 0 alone proves nothing, since the solution runs in the judge's process and can
        // end it with that status itself.
        if (!judge.complete) {
            outcome.verdict = "sin_veredicto";
            outcome.diagnostic = "el juez termino con estado 0 sin su salida completa";
        } else if (isSuspect(judge.timeMs.value_or(0), run.cpuMs)) {
            outcome.verdict = "sospechosa";
            outcome.diagnostic = "el juez midio " + std::to_string(judge.timeMs.value_or(0)) +
                                 " ms y el proceso uso " + std::to_string(run.cpuMs) + " ms de CPU";
        } else if (judge.overheadPct.value_or(0) > harness::kThresholdPct ||
                   judge.overheadPct != harness::computeOverheadPct(
                                            static_cast<int32_t>(judge.timeMs.value_or(0)), refMs)) {
            // Reached when the printed percentage exceeds the threshold despite status 0, or
            // differs from the one recomputed from the printed time and refMs.
            outcome.verdict = "sin_veredicto";
            outcome.diagnostic = "el porcentaje impreso no corresponde a los tiempos";
        } else {
            outcome.verdict = "correcta";
            // The last title of a correct run is the benchmark's, which would read as the case
            // that failed.
            outcome.caseTitle.clear();
        }
        return outcome;
    }
    // From here the status is not 0 and standard error decides. The first two messages count with
    // any such status, the next two only with status 1.
    if (hasLineStarting(err, kEndedEarly)) {
        outcome.verdict = "sin_veredicto";
        outcome.diagnostic = kEndedEarly;
    } else if (hasLineStarting(err, kImpossibleTime)) {
        outcome.verdict = "sospechosa";
        const char *const prefixes[] = {kImpossibleTime};
        outcome.diagnostic = lastLineStarting(err, prefixes);
    } else if (run.status == 1 && hasLineStarting(err, kTooSlow)) {
        outcome.verdict = "demasiado_lenta";
        outcome.diagnostic = kTooSlow;
    } else if (run.status == 1 && !lastLineStarting(err, kDiagnostics).empty()) {
        outcome.verdict = "incorrecta";
        outcome.diagnostic = lastLineStarting(err, kDiagnostics);
    } else {
        outcome.verdict = "sin_veredicto";
        outcome.diagnostic = "el juez termino con estado " + std::to_string(run.status) +
                             " sin diagnostico propio";
    }
    return outcome;
}

// Takes the first line that fits, wherever it stands in the output.
int32_t printedTimeMs(const std::string &out) {
    for (const std::string &line : splitLines(out)) {
        if (std::optional<int64_t> value = match(line, kTimeLine)) return static_cast<int32_t>(*value);
    }
    return 0;
}

ExtraOutcome classifyExtra(const RunRecord &run) {
    ExtraOutcome outcome;
    std::vector<std::string> out = splitLines(run.out);
    std::vector<std::string> err = splitLines(run.err);
    for (const std::string &line : out) {
        double value = 0;
        // sscanf returns 1 once the number has been read; if a figure is printed twice, the later
        // one stays.
        if (std::sscanf(line.c_str(), "Enlazar cuesta %lf veces lo de la referencia", &value) == 1) {
            outcome.linkRatio = value;
        }
        if (std::sscanf(line.c_str(), "Exponente de crecimiento: %lf", &value) == 1) {
            outcome.growthExponent = value;
        }
    }
    // A clean exit is not enough: both figures must have been printed.
    if (run.status == 0 && run.limit.empty() && outcome.linkRatio && outcome.growthExponent) {
        outcome.verdict = "correcta";
        return outcome;
    }
    outcome.verdict = "incorrecta";
    // A failed run may have printed one figure or both before it ended; they are dropped so that
    // incorrecta carries only its reason.
    outcome.linkRatio.reset();
    outcome.growthExponent.reset();
    // The limit is named before the signal, because a run that a limit ended has both.
    if (!run.limit.empty()) {
        outcome.diagnostic = "limite de " + run.limit;
    } else if (run.signal != 0) {
        outcome.diagnostic = "termino por la senal " + std::to_string(run.signal);
    } else {
        outcome.diagnostic = err.empty() ? "termino con estado " + std::to_string(run.status) : err.back();
    }
    return outcome;
}

}  // namespace grading
