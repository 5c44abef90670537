#include "reports/html.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "harness/verdict.h"
#include "reports/marks.h"
#include "reports/merge.h"
#include "reports/page_script.h"
#include "reports/page_similarity_style.h"
#include "reports/page_style.h"
#include "reports/similarity_report.h"
#include "reports/table.h"
#include "reports/text.h"

namespace reports {
namespace {

// How many lines of a compile log the details show.
constexpr int kLogLines = 12;

// The pattern must take exactly one double. A result longer than 63 characters is cut by snprintf,
// not written past the buffer.
std::string format(const char *pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Returns the first count lines of text, each escaped.
std::string firstLines(const std::string &text, int count) {
    std::istringstream lines(text);
    std::string line, kept;
    // The count is tested before getline, so no line beyond the limit is read. A text with fewer
    // lines simply ends the loop early, and the last line gains a newline if it had none.
    for (int i = 0; i < count && std::getline(lines, line); ++i) kept += htmlText(line) + "\n";
    return kept;
}

std::string cell(const std::string &text) { return "<td>" + htmlText(text) + "</td>"; }

// Returns a titled block of lines as preformatted text, or "" for none.
std::string linesBlock(const std::string &title, const std::vector<std::string> &lines) {
    // Without lines the title is dropped too, so callers can add the block without testing for
    // content first.
    if (lines.empty()) return "";
    std::string html = "<p><b>" + htmlText(title) + ":</b></p><pre>";
    for (const std::string &line : lines) html += htmlText(line) + "\n";
    return html + "</pre>";
}

// A figure's cell sorts by its value; one without a value sorts last.
std::string figureCell(const std::string &text, const std::string &value) {
    // value goes into the attribute unescaped, so it must be a formatted number or "", which is
    // what the callers here pass.
    return "<td data-valor=\"" + value + "\">" + htmlText(text) + "</td>";
}

// 1500 with the unit " ms" is shown as "1500 ms" and sorts by "1500"; the unit stays out of the
// sort key.
std::string figureCell(const std::optional<int64_t> &value, const char *unit) {
    return value ? figureCell(std::to_string(*value) + unit, std::to_string(*value)) : figureCell("-", "");
}

// The key keeps more decimals than the text: 1.231 and 1.234 both show as 1.23 but still sort in
// their true order.
std::string figureCell(const std::optional<double> &value) {
    return value ? figureCell(format("%.2f", *value), format("%.6f", *value)) : figureCell("-", "");
}

std::string details(const GradeRecord &r) {
    std::string html = "<details><summary>ver</summary>";
    if (!r.markNote.empty()) html += "<p><b>Nota:</b> " + htmlText(r.markNote) + "</p>";
    if (r.late) html += "<p><b>Retraso:</b> " + htmlText(lateText(r)) + "</p>";
    if (!r.diagnostic.empty()) html += "<p><b>Diagnóstico:</b> " + htmlText(r.diagnostic) + "</p>";
    if (!r.extraDiagnostic.empty()) {
        html += "<p><b>Pruebas extendidas:</b> " + htmlText(r.extraDiagnostic) + "</p>";
    }
    if (!r.compileLog.empty()) {
        html += "<p><b>Compilación:</b></p><pre>" + firstLines(r.compileLog, kLogLines) + "</pre>";
    }
    if (!r.warnings.empty()) {
        html += "<p><b>Advertencias:</b></p><ul>";
        for (const std::string &w : r.warnings) html += "<li>" + htmlText(w) + "</li>";
        html += "</ul>";
    }
    html += linesBlock("Líneas propias (" + std::to_string(r.ownLines) + ")", r.ownOutput);
    html += linesBlock("Errores propios", r.ownStderr);
    // Only a time that was compared names the reference it was compared with.
    if (r.cpuMs) {
        html += "<p>CPU " + std::to_string(*r.cpuMs) + " ms, tiempo real " + std::to_string(r.wallMs.value_or(0)) +
                " ms" + (comparedWithMs(r) > 0 ? ", referencia " + std::to_string(comparedWithMs(r)) + " ms" : "") +
                "</p>";
    }
    if (!r.rounds.empty()) {
        // Timed in rounds from the first, a record has no single run to name.
        std::string first =
            r.firstOverheadPct ? "primera ejecución: " + std::to_string(*r.firstOverheadPct) + " %; " : "";
        html += "<p><b>Rondas a la par con la solución del proyecto</b> (" + first + "comparada con " +
                std::to_string(r.verdictReferenceMs) + " ms):</p><ol>";
        for (const verdicts::Round &round : r.rounds) {
            html += "<li>referencia " + std::to_string(round.refMs) + " ms, entrega " +
                    std::to_string(round.solutionMs) + " ms" + (round.stopped ? " o más (detenida)" : "") + "</li>";
        }
        html += "</ol>";
    }
    if (!r.judgedAt.empty()) html += "<p>Juzgada el " + htmlText(r.judgedAt) + "</p>";
    return html + "</details>";
}

// A colour per verdict class, dark enough to carry white text: greens pass,
// reds fail, purples and browns are the grader's own findings, and the two
// that go to a person (sin_veredicto, sospechosa) stand out in amber and pink.
// Returns the colour of verdict's class.
const char *colourOf(verdicts::Verdict verdict) {
    using verdicts::Verdict;
    switch (verdict) {
        case Verdict::kCorrecta:
            return "#2e7d32";
        case Verdict::kDemasiadoLenta:
            return "#c43e00";
        case Verdict::kIncorrecta:
            return "#c62828";
        case Verdict::kErrorDeEjecucion:
            return "#6a1b9a";
        case Verdict::kErrorDeMemoria:
            return "#4a148c";
        case Verdict::kLimiteExcedido:
            return "#5d4037";
        case Verdict::kNoCompila:
            return "#455a64";
        case Verdict::kSinVeredicto:
            return "#9a6700";
        case Verdict::kSospechosa:
            return "#ad1457";
        case Verdict::kSinSolucion:
            break;
    }
    return "#757575";
}

// Returns the style rule of each class's colour, in the order of their names.
std::string colourRules() {
    std::map<std::string, const char *> byName;
    // The map sorts by name, so the order of the rules does not depend on the order of
    // kVerdictClasses.
    for (const verdicts::VerdictClass &row : verdicts::kVerdictClasses) byName[row.name] = colourOf(row.verdict);
    std::string rules;
    // The name becomes part of a selector as it stands, so a verdict's name must stay a plain CSS
    // identifier. Each rule only sets the variable --c, which leaves its use to the page's style.
    for (const auto &[name, colour] : byName) rules += ".v-" + name + " { --c: " + colour + "; }\n";
    return rules;
}

// Returns when and where the report was graded, as its heading says it.
std::string gradedWhenAndWhere(const GradeReport &report) {
    // Characters 0 to 9 are taken as the date and 11 to 15 as hours and minutes, skipping the
    // separator at 10. That needs 16 characters; without the test, substr would throw on an empty
    // text.
    std::string text = report.gradedAt.size() >= 16 ? "calificadas el " + report.gradedAt.substr(0, 10) + " a las " +
                                                          report.gradedAt.substr(11, 5) + " UTC"
                                                    : "calificadas en fecha desconocida";
    return text + (report.host.empty() ? "" : " en " + report.host);
}

}  // namespace

std::string toHtml(const GradeReport &report) {
    std::string threshold = std::to_string(harness::kThresholdPct);
    std::map<verdicts::Verdict, int> counts;
    for (const GradeRecord &r : report.submissions) ++counts[r.verdict];
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
        "<title>Calificación de asignarPrev</title>\n<style>\n";
    html += kPageStyle;  // reports/page.css, built in
    html += colourRules();
    if (report.similarity) html += kPageSimilarityStyle;  // reports/page_similarity.css, built in
    html += "</style>\n</head>\n<body>\n<main>\n<h1>Calificación de asignarPrev</h1>\n<p class=\"contexto\">";
    html += std::to_string(report.submissions.size()) + " entregas, " + htmlText(gradedWhenAndWhere(report));
    html += "; referencia: ";
    html += report.referenceMs > 0 ? std::to_string(report.referenceMs) + " ms"
                                   : "la de cada entrega (" + referenceSpread(report) + ")";
    html += "</p>\n";
    if (!report.isolated) html += "<p><b>" + htmlText(kUnisolatedNote) + "</b></p>\n";
    if (limitedPerProcess(report)) html += "<p><b>" + htmlText(kPerProcessNote) + "</b></p>\n";
    if (report.partial) {
        html += "<p id=\"parcial\">Informe parcial: faltan las partes " +
                shardNames(missingShards(report), report.shardCount) + "</p>\n";
    }
    html += "<ul id=\"conteos\">\n";
    for (const verdicts::VerdictClass &row : verdicts::kVerdictClasses) {
        if (counts[row.verdict] == 0) continue;
        std::string name = row.name;
        html += "<li><button type=\"button\" class=\"v-" + name + "\" data-veredicto=\"" + name + "\">" + name +
                ": <span class=\"cuenta\">" + std::to_string(counts[row.verdict]) + "</span></button></li>\n";
    }
    html +=
        "</ul>\n<section class=\"graficos\">\n<figure><svg id=\"histograma\" class=\"grafico\" "
        "viewBox=\"0 0 660 300\" role=\"img\" aria-label=\"Histograma de sobrecostos\"></svg>"
        "<figcaption>Sobrecosto de cada entrega visible, por veredicto; la línea marca el umbral de " +
        threshold +
        " %.</figcaption></figure>\n<figure><svg id=\"dispersion\" class=\"grafico\" "
        "viewBox=\"0 0 660 300\" role=\"img\" aria-label=\"Razón de enlazado contra exponente de "
        "crecimiento\"></svg><figcaption>Pruebas extendidas: cuánto cuesta enlazar contra la referencia "
        "y cómo crece el tiempo (1 lineal, 2 cuadrático); el nombre, al pasar por el punto."
        "</figcaption></figure>\n</section>\n";
    html += "<p><label>Veredicto: <select id=\"filtro\"><option value=\"\">todos</option>";
    for (const verdicts::VerdictClass &row : verdicts::kVerdictClasses) {
        html += "<option value=\"" + std::string(row.name) + "\">" + row.name + "</option>";
    }
    html +=
        "</select></label></p>\n<table id=\"entregas\">\n<thead><tr>"
        "<th data-tipo=\"texto\">entrega</th><th data-tipo=\"texto\">veredicto</th>"
        "<th data-tipo=\"numero\">sobrecosto</th><th data-tipo=\"numero\">tiempo</th>"
        "<th data-tipo=\"texto\">caso</th><th data-tipo=\"texto\">diagnóstico</th>"
        "<th data-tipo=\"texto\">extendidas</th><th data-tipo=\"numero\">razón de enlazado</th>"
        "<th data-tipo=\"numero\">exponente</th><th data-tipo=\"numero\">nota</th>"
        "<th data-tipo=\"texto\">detalles</th>"
        "</tr></thead>\n<tbody>\n";
    // Each row's details are the markup of a noscript element: the page's
    // script makes elements of them only for the rows it shows, and a browser
    // without it shows them as they are.
    for (const GradeRecord &r : report.submissions) {
        std::string verdict = verdicts::verdictName(r.verdict);
        html += "<tr class=\"v-" + verdict + "\" data-veredicto=\"" + verdict + "\">" + cell(r.name) +
                "<td><span class=\"chip\">" + verdict + "</span></td>" +
                (r.overheadPct ? figureCell(overheadText(r), std::to_string(*r.overheadPct)) : figureCell("-", "")) +
                figureCell(r.timeMs, " ms") + cell(r.caseTitle) + cell(r.diagnostic) +
                cell(r.extraVerdict ? verdicts::verdictName(*r.extraVerdict) : "-") + figureCell(r.linkRatio) +
                figureCell(r.growthExponent) + figureCell(markShown(r), r.mark ? format("%.6f", *r.mark) : "") +
                "<td><noscript>" + details(r) + "</noscript></td></tr>\n";
    }
    html += "</tbody>\n</table>\n";
    if (report.similarity) html += similaritySection(*report.similarity);
    html += "</main>\n<footer>Compilación del juez: " + htmlText(report.judgeBuild) +
            "</footer>\n<script data-umbral=\"" + threshold + "\">\n";
    html += kPageScript;  // reports/page.js, built in; it reads the threshold from data-umbral
    html += "</script>\n</body>\n</html>\n";
    return html;
}

}  // namespace reports
