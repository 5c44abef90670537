#include "verdicts/judge_output.h"

#include <cstdlib>
#include <cstring>

namespace verdicts {

const char kPassedLine[] = "Felicitaciones: su solucion es correcta y eficiente";
const char kTooSlowLine[] = "Lo siento: su solucion es demasiado lenta";
const char kEndedEarlyLine[] = "La solucion termino el proceso antes del veredicto";
const char kImpossibleTimePrefix[] = "Tiempo imposible: ";
const char kOutOfMemoryPrefix[] = "Memoria agotada";

namespace {

const char kRule31[] = "===============================";
const char kRule34[] = "==================================";
const char kStoppedPrefix[] = "Benchmark detenido tras los arboles de ";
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
const char *const kDiagnostics[] = {"Arboles distintos: ", "Etiquetas de arboles son distintas: ",
                                    "No son el mismo arbol.  ", "El valor retornado debio ser "};
// Every other line the judge writes on standard error begins with one of these.
const char *const kJudgeErrors[] = {kTooSlowLine, kEndedEarlyLine,    kImpossibleTimePrefix, kOutOfMemoryPrefix,
                                    "getTime: ",  "tiempo-ref.txt: ", "Argumento invalido: "};

/*
 * One line of the judge's output: text exactly, or, when numeric, text, a
 * whole number and suffix. An optional line may be missing.
 */
struct Pattern {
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
                               {kPassedLine, nullptr, false}});
    return lines;
}

const std::vector<Pattern> &correctRun() {
    static const std::vector<Pattern> lines = makeCorrectRun();
    return lines;
}

bool startsWith(const std::string &line, const char *prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

template <size_t N>
bool startsWithAny(const std::string &line, const char *const (&prefixes)[N]) {
    for (const char *prefix : prefixes) {
        if (startsWith(line, prefix)) return true;
    }
    return false;
}

// Returns the number of line when it is pattern's text, a whole number and
// its suffix; nothing otherwise. Exact patterns give 0.
std::optional<int64_t> match(const std::string &line, const Pattern &pattern) {
    if (pattern.suffix == nullptr) {
        if (line == pattern.text) return 0;
        return std::nullopt;
    }
    size_t textLength = std::strlen(pattern.text), suffixLength = std::strlen(pattern.suffix);
    if (!startsWith(line, pattern.text) || line.size() <= textLength + suffixLength ||
        line.compare(line.size() - suffixLength, suffixLength, pattern.suffix) != 0) {
        return std::nullopt;
    }
    std::string digits = line.substr(textLength, line.size() - textLength - suffixLength);
    size_t first = digits[0] == '-' ? 1 : 0;
    if (first == digits.size() || digits.size() > 12) return std::nullopt;
    for (size_t i = first; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return std::nullopt;
    }
    return std::strtoll(digits.c_str(), nullptr, 10);
}

bool isKnownJudgeLine(const std::string &line) {
    for (const Pattern &pattern : correctRun()) {
        if (match(line, pattern)) return true;
    }
    return startsWith(line, kStoppedPrefix);
}

// Returns the offset in out of the first line that starts with prefix, or npos.
size_t findLine(const std::string &out, const char *prefix) {
    for (size_t start = 0; start < out.size();) {
        if (out.compare(start, std::strlen(prefix), prefix) == 0) return start;
        size_t end = out.find('\n', start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::string::npos;
}

}  // namespace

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

int32_t printedTimeMs(const std::string &out) {
    for (const std::string &line : splitLines(out)) {
        if (std::optional<int64_t> value = match(line, kTimeLine)) return static_cast<int32_t>(*value);
    }
    return 0;
}

bool wasStopped(const std::string &out) { return findLine(out, kStoppedPrefix) != std::string::npos; }

int32_t stoppedAfterSize(const std::string &out) {
    size_t at = findLine(out, kStoppedPrefix);
    if (at == std::string::npos) return 0;
    const char *digits = out.c_str() + at + std::strlen(kStoppedPrefix);
    if (*digits < '0' || *digits > '9') return 0;
    long long size = std::strtoll(digits, nullptr, 10);
    return size <= INT32_MAX ? static_cast<int32_t>(size) : 0;
}

std::string beforeBenchmarkResult(const std::string &out) {
    size_t end = std::min(findLine(out, kTimeLine.text), findLine(out, kStoppedPrefix));
    return end == std::string::npos ? out : out.substr(0, end);
}

std::string withoutPassedLine(const std::string &out) {
    std::string kept;
    for (const std::string &line : splitLines(out)) {
        if (line != kPassedLine) kept += line + "\n";
    }
    return kept;
}

std::string lastTitle(const std::string &out) {
    std::string title;
    for (const std::string &line : splitLines(out)) {
        for (const char *known : kTitles) {
            if (line == known) title = line;
        }
    }
    return title;
}

JudgeLines findJudgeLines(const std::string &out) {
    const std::vector<Pattern> &expected = correctRun();
    JudgeLines found;
    size_t next = 0;
    for (const std::string &line : splitLines(out)) {
        if (next == expected.size()) break;
        std::optional<int64_t> value = match(line, expected[next]);
        // An optional line may be missing: then the line may be the one after it.
        if (!value && expected[next].optional && next + 1 < expected.size()) {
            value = match(line, expected[next + 1]);
            if (value) ++next;
        }
        if (!value) continue;
        if (std::strcmp(expected[next].text, kTimeLine.text) == 0) found.timeMs = value;
        if (expected[next].suffix != nullptr && std::strcmp(expected[next].suffix, " %") == 0) {
            found.overheadPct = value;
        }
        ++next;
    }
    found.complete = next == expected.size();
    return found;
}

std::vector<std::string> solutionLines(const std::string &out) {
    std::vector<std::string> lines;
    for (const std::string &line : splitLines(out)) {
        if (!isKnownJudgeLine(line)) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> solutionErrorLines(const std::string &err) {
    std::vector<std::string> lines;
    for (const std::string &line : splitLines(err)) {
        if (!startsWithAny(line, kDiagnostics) && !startsWithAny(line, kJudgeErrors)) lines.push_back(line);
    }
    return lines;
}

std::string checkDiagnostic(const std::string &err) {
    std::string found;
    for (const std::string &line : splitLines(err)) {
        if (startsWithAny(line, kDiagnostics)) found = line;
    }
    return found;
}

std::string lastLineStarting(const std::string &err, const char *prefix) {
    std::string found;
    for (const std::string &line : splitLines(err)) {
        if (startsWith(line, prefix)) found = line;
    }
    return found;
}

}  // namespace verdicts
