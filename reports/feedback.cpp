#include "reports/feedback.h"

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "harness/benchmark.h"
#include "harness/judge_lines.h"
#include "harness/verdict.h"
#include "reports/compile_log.h"
#include "reports/marks.h"
#include "reports/text.h"
#include "verdicts/forgery.h"
#include "verdicts/judge_output.h"

namespace reports {
namespace {

// How much of the compiler's output and of the solution's own lines the
// text keeps, so that it fits a feedback box.
constexpr int kCompileErrors = 5;
constexpr size_t kPrintedLines = 10;
constexpr size_t kLineWidth = 300;
constexpr size_t kFileNameBytes = 120;

using verdicts::DiagnosticKind;

const std::string kThreshold = std::to_string(harness::kThresholdPct) + " %";

// Returns what verdict's class means for the student.
std::string meaningOf(verdicts::Verdict verdict) {
    using verdicts::Verdict;
    switch (verdict) {
        case Verdict::kCorrecta:
            return "su función pasó todas las pruebas del juez y no es demasiado lenta.";
        case Verdict::kDemasiadoLenta:
            return "su función es correcta, pero tarda más de un " + kThreshold + " sobre la solución de referencia.";
        case Verdict::kIncorrecta:
            return "una prueba del juez falló: su función no deja el árbol o sus enlaces como deben quedar.";
        case Verdict::kErrorDeEjecucion:
            return "el programa terminó por una señal: un acceso a memoria inválido, una excepción sin capturar o "
                   "un abort.";
        case Verdict::kErrorDeMemoria:
            return "la revisión de memoria encontró un error: su función usa memoria liberada, escribe o lee fuera "
                   "de un arreglo, desborda la pila, reserva memoria que no libera o tiene comportamiento "
                   "indefinido; el diagnóstico nombra la línea.";
        case Verdict::kLimiteExcedido:
            return "el programa se pasó de un límite: de tiempo, de memoria o de salida.";
        case Verdict::kNoCompila:
            return "su archivo no compila.";
        case Verdict::kSinVeredicto:
            return "el programa terminó sin el veredicto del juez (por ejemplo, su función llama a exit o imprime "
                   "las líneas del juez).";
        case Verdict::kSospechosa:
            return "el tiempo que imprimió el juez no cuadra con el que se midió desde fuera; la revisará una "
                   "persona.";
        case Verdict::kSinSolucion:
            break;
    }
    return "no se encontró un archivo de solución, o se encontraron varios.";
}

/*
 * A fixed case of the judge: its tree as drawn, and its list as it should be
 * linked ("a <-> b": the next of a is b and the prev of b is a).
 */
struct FixedCase {
    const char *tree;
    const char *links;
};

const std::map<std::string, FixedCase> kFixedCases = {
    {harness::kNullCaseTitle,
     {"  (árbol vacío)\n", "ninguno: el árbol sigue vacío y la variable del predecesor en NULL"}},
    {harness::kOneNodeCaseTitle, {"  5\n", "NULL <- 5 -> NULL; la variable del predecesor queda en el nodo 5"}},
    {harness::kRightChildCaseTitle,
     {"  1\n   \\\n    2\n", "NULL <- 1 <-> 2 -> NULL; la variable del predecesor queda en el nodo 2"}},
    {harness::kLeftChildCaseTitle,
     {"    2\n   /\n  1\n", "NULL <- 1 <-> 2 -> NULL; la variable del predecesor queda en el nodo 2"}},
    {harness::kBothChildrenCaseTitle,
     {"    2\n   / \\\n  1   1\n",
      "NULL <- 1 <-> 2 <-> 1 -> NULL (las etiquetas se repiten: el primer 1 es el hijo izquierdo, el "
      "segundo el derecho); la variable del predecesor queda en el 1 derecho"}},
    {harness::kStatementCaseTitle,
     {"        5\n      /   \\\n     2     7\n    / \\   /\n   1   4 6\n      /\n     3\n",
      "NULL <- 1 <-> 2 <-> 3 <-> 4 <-> 5 <-> 6 <-> 7 -> NULL"}},
};

// Returns text with every byte that is not part of a printable character
// or a tab replaced by '?': a student reads '?' more easily than an escape.
std::string shownToStudent(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t length = text[i] == '\t' ? 1 : printableSequence(text, i);
        if (length == 0) {
            out += '?';
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

// Returns one line of the submission's, printable and at most kLineWidth long.
std::string shortLine(const std::string &line) {
    std::string shown = shownToStudent(line);
    return clipCharacters(shown, kLineWidth);
}

// Returns what the headline says of r's class: for a solution that passed
// the judge and failed the extended checks, that they did; for a solution
// flagged by what it calls or defines, those names and why they are not
// allowed, since no time was compared.
std::string headlineOf(const GradeRecord &r) {
    if (r.verdict == verdicts::Verdict::kIncorrecta && r.caseTitle == verdicts::kExtraCase) {
        return "su función pasó las pruebas del juez, pero una de las pruebas extendidas falló: no deja el árbol o "
               "sus enlaces como deben quedar en un caso que el juez no prueba.";
    }
    const std::string lead = verdicts::kFindingsLead;
    if (r.verdict != verdicts::Verdict::kSospechosa || r.diagnostic.compare(0, lead.size(), lead) != 0) {
        return meaningOf(r.verdict);
    }
    return "su archivo llama o define " + shortLine(r.diagnostic.substr(lead.size())) +
           ", que una solución no debe usar: con ello podría terminar el programa o alterar el juez o su medición "
           "del tiempo; la revisará una persona.";
}

// Returns what the judge's diagnostic says was found, in the student's words.
std::string foundText(const std::string &caseTitle, const std::string &diagnostic) {
    bool nullCase = caseTitle == harness::kNullCaseTitle;
    verdicts::Diagnostic d = verdicts::readDiagnostic(diagnostic);
    std::string first = std::to_string(d.first), second = std::to_string(d.second);
    switch (d.kind) {
        case DiagnosticKind::kFirstNull:
            return nullCase ? "la variable del predecesor ya no es NULL."
                            : "falta el nodo de etiqueta " + d.label + " tras la llamada (se soltó un hijo).";
        case DiagnosticKind::kSecondNull:
            return nullCase ? "su función guardó el nodo " + d.label + " en la variable del predecesor."
                            : "hay un nodo de etiqueta " + d.label + " donde no debía haber ninguno.";
        case DiagnosticKind::kLabelsDiffer:
            return "su función cambió una etiqueta, o la forma, del árbol: hay un " + first + " donde había un " +
                   second + ".";
        case DiagnosticKind::kOtherNode: {
            std::string found =
                d.first == d.second
                    ? "un prev, un next o la variable del predecesor apunta a un nodo de etiqueta " + first +
                          ", pero no al que debía: a otro con la misma etiqueta (" +
                          (caseTitle == harness::kBothChildrenCaseTitle ? "el otro 1 de este árbol"
                                                                        : "de un árbol anterior, o ya liberado") +
                          ")."
                    : "un prev, un next o la variable del predecesor apunta al nodo " + first +
                          " donde debía apuntar al nodo " + second + ".";
            return found + " Un enlace que su función nunca escribe apunta a su propio nodo.";
        }
        case DiagnosticKind::kOneNull:
            return "un enlace es NULL donde debía apuntar a un nodo, o apunta a un nodo donde debía ser NULL "
                   "(como el next del último nodo o el prev del primero).";
        case DiagnosticKind::kWrongValue:
            // The judge's words name a value, though asignarPrev returns
            // none: the label found at one end of the list.
            if (d.first == 1) {
                return "la lista de un árbol de etiquetas 1 a N debía empezar en el nodo 1 (el next del centinela), "
                       "pero empieza en el nodo " +
                       second + " (el juez llama «valor retornado» a la etiqueta que encontró ahí).";
            }
            if (d.second == 0) {
                return "en un árbol de " + first + " nodos, de etiquetas 1 a " + first +
                       ", la lista debía terminar en el nodo " + first +
                       ", pero la variable del predecesor quedó en el centinela (de etiqueta 0): su función no enlazó "
                       "ese árbol (el juez llama «valor retornado» a la etiqueta que encontró ahí).";
            }
            return "en un árbol de " + first + " nodos, de etiquetas 1 a " + first +
                   ", la lista debía terminar en el nodo " + first +
                   " (el que queda en la variable del predecesor), pero termina en el nodo " + second +
                   " (el juez llama «valor retornado» a la etiqueta que encontró ahí).";
        case DiagnosticKind::kNone:
            break;
    }
    return "";
}

// Returns the lines of the compiler's log that say what failed (its errors,
// the linker's failures and, before one, the linker's line that names the
// function), with the folders of every path left out (the file's name
// stays). At most kCompileErrors failures are kept.
std::string compileErrors(const std::string &log) {
    static const std::regex folders(R"((^|[\s'"(])(\./|/[^\s:'"()]*/))");
    std::istringstream lines(log);
    std::string line, before, errors;
    auto keep = [&](const std::string &kept) {
        errors += "  " + shortLine(std::regex_replace(kept, folders, "$1")) + "\n";
    };
    bool keptBefore = false;
    for (int kept = 0; kept < kCompileErrors && std::getline(lines, line); before = line) {
        bool linker = namesALinkFailure(line), failed = namesAFailure(line);
        if (linker && !keptBefore && before.find(": in function ") != std::string::npos) keep(before);
        if (failed) {
            keep(line);
            ++kept;
        }
        keptBefore = failed;
    }
    return errors;
}

std::string figure(const char *pattern, double value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Returns, for a failure on the fixed case whose tree is not a search tree
// (in order 1, 2, 1), that the function must follow the links: a solution
// that orders nodes by their labels fails there and nowhere else.
std::string followLinksText(const GradeRecord &r) {
    using verdicts::Verdict;
    bool failed = r.verdict == Verdict::kIncorrecta || r.verdict == Verdict::kErrorDeEjecucion ||
                  r.verdict == Verdict::kLimiteExcedido;
    if (!failed || r.caseTitle != harness::kBothChildrenCaseTitle) return "";
    return "Este árbol no es de búsqueda (en orden sus etiquetas son 1, 2, 1): su función debe seguir los enlaces "
           "(left, right), no comparar etiquetas.\n";
}

// Returns what the size sweep and the benchmark link, of 1 to maxSize nodes.
std::string shapesText(int32_t maxSize) {
    return "árboles equilibrados y cadenas por izquierda y por derecha de 1 a " + std::to_string(maxSize) +
           " nodos, de etiquetas 1 a N, cada uno detrás de un nodo centinela de etiqueta 0";
}

// Returns what the figure in parentheses of a limit's line says ("30 s"),
// or "".
std::string limitFigure(const std::string &diagnostic) {
    size_t open = diagnostic.rfind('('), close = diagnostic.rfind(')');
    return open != std::string::npos && close != std::string::npos && open < close
               ? diagnostic.substr(open + 1, close - open - 1)
               : "";
}

// Returns what a run that a limit stopped did, in the student's words.
std::string limitText(const GradeRecord &r) {
    std::string figure = limitFigure(r.diagnostic);
    std::string of = figure.empty() ? "" : " de " + figure;
    if (r.limit == "salida") {
        return "su programa escribió más del límite" + of +
               " en su salida: las líneas que imprime su función causaron este veredicto (imprimió " +
               std::to_string(r.ownLines) + "). Quite lo que imprime para depurar.";
    }
    if (r.limit == "tiempo_cpu") {
        return "su programa usó más del límite" + of +
               " de tiempo de CPU en este caso: su función tarda demasiado en sus árboles o no termina (un ciclo sin "
               "fin).";
    }
    if (r.limit == "tiempo_real") {
        return "su programa pasó el límite" + of + " sin terminar el caso ni usar la CPU: espera algo que no llega.";
    }
    if (r.limit == "memoria") {
        return "su programa usó más del límite" + of + " de memoria en este caso: su función reserva memoria de más.";
    }
    return "su programa se pasó de un límite" + of + " en este caso.";
}

// Returns what a run that a signal ended did, in the student's words: for
// one in the extended checks, their line names the tree, and an overflow of
// the stack the recursion's depth; for one in the judge's sweep or
// benchmark, whose chains are as deep as they are long, what may cause it.
std::string crashText(const GradeRecord &r) {
    std::string signal = r.signal ? "la señal " + verdicts::signalName(static_cast<int>(*r.signal)) : "una señal";
    if (r.caseTitle == verdicts::kExtraCase) {
        if (r.diagnostic.find(harness::kExtraOverflowText) != std::string::npos) {
            return "su función desbordó la pila en el árbol que nombra el diagnóstico: la recursión es demasiado "
                   "profunda para ese árbol (una llamada anidada por nivel, con los niveles que dice). Ocupe menos "
                   "pila en cada llamada (sin arreglos locales grandes) o recorra la rama más larga sin recursión.";
        }
        return "su programa terminó por " + signal + " al enlazar el árbol que nombra el diagnóstico.";
    }
    std::string text = "su programa terminó por " + signal + " en este caso.";
    bool deep = r.caseTitle == harness::kBenchmarkHeading || r.caseTitle == verdicts::sweepTitle();
    if (deep && r.signal && *r.signal == SIGSEGV) {
        int32_t levels =
            r.caseTitle == harness::kBenchmarkHeading ? harness::kBenchmarkMaxSize : harness::kSweepMaxSize;
        text += " Sus cadenas tienen tantos niveles como nodos, hasta " + std::to_string(levels) +
                ": si su función es recursiva, una llamada anidada por nivel puede desbordar la pila en ellas (la "
                "recursión es demasiado profunda para ese árbol). Ocupe menos pila en cada llamada (sin arreglos "
                "locales grandes) o recorra la rama más larga sin recursión.";
    }
    return text;
}

// Returns what the judge's run says: the case and, for a failed check, a
// crash or a limit, the drawing of its tree (or what the case links) and
// what was found; for a failed check, the links expected.
std::string judgeText(const GradeRecord &r) {
    using verdicts::Verdict;
    std::string text;
    if (!r.caseTitle.empty()) text += "Caso: " + shortLine(r.caseTitle) + "\n";
    // A compile error's diagnostic is its first line, shown with the others.
    if (!r.diagnostic.empty() && r.verdict != Verdict::kNoCompila) {
        text += "Diagnóstico: " + shortLine(r.diagnostic) + "\n";
    }
    bool stopped = r.verdict == Verdict::kErrorDeEjecucion || r.verdict == Verdict::kLimiteExcedido;
    if (r.verdict != Verdict::kIncorrecta && !stopped) return text + followLinksText(r);
    auto fixed = kFixedCases.find(r.caseTitle);
    if (fixed != kFixedCases.end()) {
        text += "\nEl árbol del caso:\n" + std::string(fixed->second.tree);
        if (!stopped) {
            text += "Enlaces esperados, en orden (a <-> b: el next de a es b y el prev de b es a):\n  " +
                    std::string(fixed->second.links) + "\n";
        }
    } else if (r.caseTitle == verdicts::sweepTitle()) {
        text += "\nEl caso enlaza " + shapesText(harness::kSweepMaxSize) + ".\n";
    } else if (r.caseTitle == harness::kBenchmarkHeading) {
        text += "\nEl benchmark enlaza " + shapesText(harness::kBenchmarkMaxSize) + ", y revisa la lista de " +
                std::to_string(harness::kCheckedCalls) + " de ellos, elegidos al azar en cada ejecución.\n";
    } else if (stopped) {
        text += "\n";
    }
    std::string found = r.verdict == Verdict::kLimiteExcedido     ? limitText(r)
                        : r.verdict == Verdict::kErrorDeEjecucion ? crashText(r)
                                                                  : foundText(r.caseTitle, r.diagnostic);
    if (!found.empty()) text += "Encontrado: " + found + "\n";
    return text + followLinksText(r);
}

// Returns the overhead of a run that the judge stopped at the threshold:
// only a lower bound, so it says "more than" the threshold and how many
// times the reference the time was at least (rounded down).
std::string stoppedOverheadText(const GradeRecord &r) {
    std::string text =
        "Sobrecosto: más de un " + kThreshold + " sobre la referencia (el juez cortó la medición al pasar el máximo";
    int32_t referenceMs = comparedWithMs(r);
    if (r.timeMs && referenceMs > 0) {
        double times = std::floor(10.0 * static_cast<double>(*r.timeMs) / referenceMs) / 10;
        text += "): al menos " + figure("%.1f", times) + " veces la referencia, " + std::to_string(*r.timeMs) +
                " ms contra " + std::to_string(referenceMs) + " ms";
    } else {
        text += ")";
    }
    return text + ".\n";
}

// Returns how a time grows with the chains' size n, from its growth
// exponent: below 1.25 linear, below 1.75 between n and n^2, and from there
// n to the nearest whole power (1.75 to 2.5 is n^2, 2.5 to 3.5 n^3).
std::string growthWords(double exponent) {
    if (exponent < 1.25) return "crece linealmente";
    if (exponent < 1.75) return "crece más que linealmente, sin llegar a n^2,";
    return "crece como n^" + std::to_string(static_cast<int>(std::lround(exponent)));
}

// Returns what the extended checks and the speed say.
std::string measuresText(const GradeRecord &r) {
    std::string text;
    if (r.extraVerdict == verdicts::Verdict::kCorrecta) {
        text += "Pruebas extendidas: correcta";
        if (r.linkRatio && r.growthExponent) {
            text += "; enlazar cuesta " + figure("%.2f", *r.linkRatio) +
                    " veces lo de la referencia, exponente de crecimiento " + figure("%.2f", *r.growthExponent) +
                    " (1 es lineal, 2 cuadrático)";
        }
        text += ".\n";
    } else if (r.extraVerdict && r.caseTitle != verdicts::kExtraCase) {  // else the diagnostic says it
        text += std::string("Pruebas extendidas: ") + verdicts::verdictName(*r.extraVerdict) + ": " +
                shortLine(r.extraDiagnostic) + "\n";
    } else if (r.verdict == verdicts::Verdict::kCorrecta) {
        text += "Pruebas extendidas: no llegaron a correr.\n";
    }
    if (r.overheadPct && r.stoppedEarly) {
        text += stoppedOverheadText(r);
    } else if (r.overheadPct) {
        text += "Sobrecosto: " + std::to_string(*r.overheadPct) + " % sobre la referencia (el máximo es " + kThreshold +
                ")";
        if (r.timeMs && comparedWithMs(r) > 0) {
            text += ": " + std::to_string(*r.timeMs) + " ms contra " + std::to_string(comparedWithMs(r)) + " ms";
        }
        text += ".\n";
    }
    if (r.verdict == verdicts::Verdict::kDemasiadoLenta && r.growthExponent) {
        text += "Su tiempo " + growthWords(*r.growthExponent) + " en cadenas (exponente de crecimiento " +
                figure("%.2f", *r.growthExponent) + ").\n";
    }
    return text;
}

// Returns at most kPrintedLines of lines, of total in all, indented and
// printable: the first ones, or the last ones when last is set, with "  ..."
// where others were left out.
std::string linesShown(const std::vector<std::string> &lines, int64_t total, bool last) {
    size_t shown = std::min(lines.size(), kPrintedLines), from = last ? lines.size() - shown : 0;
    std::string text = last && total > static_cast<int64_t>(shown) ? "  ...\n" : "";
    for (size_t i = from; i < from + shown; ++i) text += "  " + shortLine(lines[i]) + "\n";
    if (!last && total > static_cast<int64_t>(shown)) text += "  ...\n";
    return text;
}

// Returns the lines that the solution wrote on standard error. A run ended
// by a crash's signal (or an abort's) ends them with what the runtime
// printed as it ended it: an exception's type and message, an assertion,
// the C library's message; so those show their last lines.
std::string stderrText(const GradeRecord &r) {
    if (r.ownStderr.empty()) return "";
    bool runtime = r.signal && (r.verdict == verdicts::Verdict::kErrorDeEjecucion || *r.signal == SIGABRT);
    auto total = static_cast<int64_t>(r.ownStderr.size());
    if (!runtime)
        return "\nLíneas que su programa escribió en la salida de errores:\n" + linesShown(r.ownStderr, total, false);
    return "\nSalida de errores del programa (al final, lo que imprimió el entorno de ejecución al terminarlo por la "
           "señal):\n" +
           linesShown(r.ownStderr, total, true);
}

// Returns name as a file's name of at most kFileNameBytes: its letters
// (UTF-8's too), digits, '.', '-' and '_', every other byte as '_'.
std::string fileNameOf(const std::string &name) {
    std::string base;
    for (size_t i = 0; i < name.size();) {
        char c = name[i];
        size_t length = static_cast<unsigned char>(c) >= 0x80 ? printableSequence(name, i) : 0;
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
        if (length == 0) length = 1;
        if (base.size() + length > kFileNameBytes) break;
        base += safe || length > 1 ? name.substr(i, length) : "_";
        i += length;
    }
    return base;
}

}  // namespace

std::string feedbackText(const GradeRecord &r) {
    std::string text = "Entrega: " + shortLine(r.name) + "\nVeredicto: " + verdicts::verdictName(r.verdict) + ": " +
                       headlineOf(r) + "\n";
    if (r.maxMark > 0) {
        text += r.mark ? "Nota: " + markText(*r.mark) + " de " + markText(r.maxMark) + "\n"
                       : "Nota: la pondrá una persona que revise su entrega.\n";
    }
    if (r.late) text += "Retraso: " + lateText(r) + "\n";
    text += judgeText(r) + measuresText(r) + stderrText(r);
    std::string errors = compileErrors(r.compileLog);
    if (!errors.empty()) text += "\nErrores de compilación:\n" + errors;
    if (!r.warnings.empty()) {
        text += "\nAdvertencias:\n";
        for (const std::string &warning : r.warnings) text += "  " + shortLine(warning) + "\n";
    }
    if (!r.ungradedFiles.empty()) {
        text += "\nArchivos que no se calificaron (se califica el que define asignarPrev y no main):\n";
        for (const std::string &file : r.ungradedFiles) text += "  " + shortLine(file) + "\n";
    }
    if (r.ownLines > 0) {
        bool causedIt = r.verdict == verdicts::Verdict::kLimiteExcedido && r.limit == "salida";
        text += "\nLíneas que imprimió su función (" + std::to_string(r.ownLines) +
                (causedIt ? "; por ellas se pasó del límite de salida):\n" : "; no cambian el veredicto):\n");
        text += linesShown(r.ownOutput, r.ownLines, false);
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> feedbackFiles(const GradeReport &report) {
    std::vector<std::pair<std::string, std::string>> files;
    std::set<std::string> used;
    for (const GradeRecord &r : report.submissions) {
        std::string base = fileNameOf(r.name);
        if (base.empty() || base[0] == '.') base.insert(0, "_");
        std::string file = base + ".txt";
        for (int n = 2; used.count(file) != 0; ++n) file = base + "-" + std::to_string(n) + ".txt";
        used.insert(file);
        files.emplace_back(file, feedbackText(r));
    }
    return files;
}

}  // namespace reports
