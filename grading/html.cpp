/*
 * Builds one HTML page from a GradeReport, as a string, with its style sheet, two SVG charts and
 * script all inline. toHtml makes a single pass from top to bottom: verdict counts, charts, then a
 * table row per submission, whose last cell holds the folded details. The C++ side and the script
 * meet only through ids, the data-veredicto, data-valor and data-tipo attributes and the column
 * order, so a change to one of these must be made on both sides. Text taken from the records goes
 * through htmlEscape at the point where it is inserted, and the helpers share no mutable state.
 */
#include "html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace grading {
namespace {

// How many lines of a compile log the details show.
constexpr int kLogLines = 12;

// The pattern must consume exactly one double. Output beyond 63 characters is cut, which the short
// coordinates and figures formatted here don't approach.
std::string format(const char *pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Text with fewer lines is kept whole, and an empty text gives "". Each kept line ends in a
// newline even if the last one had none.
std::string firstLines(const std::string &text, int count) {
    std::istringstream lines(text);
    std::string line, kept;
    for (int i = 0; i < count && std::getline(lines, line); ++i) kept += line + "\n";
    return kept;
}

// A histogram of the overheads in bins of 10 %, with the threshold drawn.
std::string histogram(const GradeReport &report) {
    std::map<int, int> bins;
    for (const GradeRecord &r : report.submissions) {
        // A submission without an overhead is left out of the chart rather than counted as 0 %.
        if (!r.overheadPct) continue;
        // Overheads beyond the axis are counted in the end bins instead of being dropped: 450
        // becomes 300 and lands in the last bar. Clamping as int64_t first also makes the cast to
        // int lossless.
        int pct = static_cast<int>(std::clamp<int64_t>(*r.overheadPct, -100, 300));
        // The key is the lower edge of the bin. Floor is needed for negatives: -5 gives -0.5, then
        // -1, then bin -10, while integer division would truncate it to 0 and make that bin twice
        // as wide.
        bins[static_cast<int>(std::floor(pct / 10.0)) * 10]++;
    }
    const double width = 640, height = 260, left = 50, bottom = 40, top = 20, right = 20;
    // The axis ends at 310 because the bin that starts at 300 needs room for its full width of 10.
    const double lo = -100, hi = 310;
    // Starting at 1 keeps y() from dividing by zero when no submission has an overhead.
    int most = 1;
    for (auto &[bin, count] : bins) most = std::max(most, count);
    // Spreads 410 points of percentage over 570 pixels, so x(-100) is 50 and x(310) is 620.
    auto x = [&](double pct) { return left + (pct - lo) / (hi - lo) * (width - left - right); };
    // SVG's y grows downwards, so the height is subtracted from the baseline: y(0) is 220 and the
    // fullest bin reaches y = 20. Taking count as a double keeps the division from truncating.
    auto y = [&](double count) { return height - bottom - count / most * (height - bottom - top); };
    std::string svg = "<svg class=\"grafico\" viewBox=\"0 0 640 260\" role=\"img\" "
                      "aria-label=\"Histograma de sobrecostos\">\n";
    svg += "<line x1=\"" + format("%.1f", left) + "\" y1=\"" + format("%.1f", y(0)) + "\" x2=\"" +
           format("%.1f", width - right) + "\" y2=\"" + format("%.1f", y(0)) + "\" class=\"eje\"/>\n";
    for (int tick = -100; tick <= 300; tick += 50) {
        svg += "<text x=\"" + format("%.1f", x(tick)) + "\" y=\"" + format("%.1f", height - bottom + 16) +
               "\" class=\"rotulo\" text-anchor=\"middle\">" + std::to_string(tick) + "</text>\n";
    }
    for (auto &[bin, count] : bins) {
        // A bin is about 13.9 pixels wide; moving the bar in by 1 and narrowing it by 2 leaves a
        // gap of 2 between neighbours. The height is y(0) - y(count) because a rect is drawn
        // downwards from its top edge.
        svg += "<rect class=\"barra\" x=\"" + format("%.1f", x(bin) + 1) + "\" y=\"" + format("%.1f", y(count)) +
               "\" width=\"" + format("%.1f", x(bin + 10) - x(bin) - 2) + "\" height=\"" +
               format("%.1f", y(0) - y(count)) + "\"><title>" + std::to_string(bin) + " a " +
               std::to_string(bin + 9) + " %: " + std::to_string(count) + "</title></rect>\n";
    }
    // Overheads are whole percents, so 80.5 separates 80 from 81. Both belong to the bin that
    // starts at 80, so the line crosses that bar near its left edge, at x = 300.9.
    svg += "<line class=\"umbral\" x1=\"" + format("%.1f", x(80.5)) + "\" y1=\"" + format("%.1f", top) +
           "\" x2=\"" + format("%.1f", x(80.5)) + "\" y2=\"" + format("%.1f", y(0)) + "\"/>\n";
    svg += "<text class=\"rotulo umbral-texto\" x=\"" + format("%.1f", x(80.5) + 4) + "\" y=\"" +
           format("%.1f", top + 12) + "\">umbral 80 %</text>\n";
    svg += "<text class=\"rotulo\" x=\"" + format("%.1f", width / 2) + "\" y=\"" + format("%.1f", height - 4) +
           "\" text-anchor=\"middle\">sobrecosto (%)</text>\n";
    svg += "<text class=\"rotulo\" x=\"12\" y=\"" + format("%.1f", top + 4) + "\">" + std::to_string(most) +
           "</text>\n</svg>\n";
    return svg;
}

// Link ratio (log scale) against growth exponent, the reference at (1, 1).
std::string scatter(const GradeReport &report) {
    const double width = 640, height = 300, left = 50, bottom = 40, top = 20, right = 20;
    // The x limits are logarithms and the y limits plain exponents, so x() must take the log of
    // its argument before comparing and y() must not.
    const double xlo = std::log10(0.25), xhi = std::log10(4000), ylo = 0.5, yhi = 2.5;
    auto x = [&](double ratio) {
        // The floor of 1e-9 keeps a zero or negative ratio from giving an infinity or a NaN; the
        // clamp then puts such a point on the left edge. A ratio of 1 has logarithm 0 and falls at
        // x = 131.6.
        double v = std::clamp(std::log10(std::max(ratio, 1e-9)), xlo, xhi);
        return left + (v - xlo) / (xhi - xlo) * (width - left - right);
    };
    auto y = [&](double e) {
        // Exponents outside 0.5 to 2.5 are drawn on the border: 3 lands at y = 20, the same as
        // 2.5. An exponent of 1 gives 260 - 0.25 * 240 = 200.
        return height - bottom - (std::clamp(e, ylo, yhi) - ylo) / (yhi - ylo) * (height - bottom - top);
    };
    std::string svg = "<svg class=\"grafico\" viewBox=\"0 0 640 300\" role=\"img\" "
                      "aria-label=\"Razon de enlazado contra exponente de crecimiento\">\n";
    // These figures repeat the margins above: 570 is 640 - 50 - 20 and 240 is 300 - 40 - 20.
    // Change them, and the viewBox, together with the constants.
    svg += "<rect class=\"marco\" x=\"50\" y=\"20\" width=\"570\" height=\"240\"/>\n";
    for (double tick : {0.25, 1.0, 4.0, 16.0, 64.0, 256.0, 1000.0, 4000.0}) {
        // Without the two decimals below 1, the tick at 0.25 would be labelled 0.
        svg += "<text class=\"rotulo\" x=\"" + format("%.1f", x(tick)) + "\" y=\"" + format("%.1f", height - bottom + 16) +
               "\" text-anchor=\"middle\">" + format(tick < 1 ? "%.2f" : "%.0f", tick) + "</text>\n";
    }
    for (double tick : {0.5, 1.0, 1.5, 2.0, 2.5}) {
        svg += "<text class=\"rotulo\" x=\"44\" y=\"" + format("%.1f", y(tick) + 4) + "\" text-anchor=\"end\">" +
               format("%.1f", tick) + "</text>\n";
    }
    for (const GradeRecord &r : report.submissions) {
        // A point needs both coordinates, so a record with just one of the figures isn't drawn.
        if (!r.linkRatio || !r.growthExponent) continue;
        // The tooltip gives the figures before clamping, so a point held at the border still tells
        // its real values.
        svg += "<circle class=\"punto\" r=\"4\" cx=\"" + format("%.1f", x(*r.linkRatio)) + "\" cy=\"" +
               format("%.1f", y(*r.growthExponent)) + "\"><title>" + htmlEscape(r.name) + ": " +
               format("%.2f", *r.linkRatio) + " veces, exponente " + format("%.2f", *r.growthExponent) +
               "</title></circle>\n";
    }
    // Two strokes of 14 pixels, each starting 7 before the centre, form a cross at (1, 1). It
    // comes after the circles because SVG paints in document order and later shapes cover earlier
    // ones.
    svg += "<path class=\"referencia\" d=\"M" + format("%.1f", x(1) - 7) + " " + format("%.1f", y(1)) + "h14M" +
           format("%.1f", x(1)) + " " + format("%.1f", y(1) - 7) + "v14\"/>\n";
    svg += "<text class=\"rotulo\" x=\"" + format("%.1f", x(1) + 9) + "\" y=\"" + format("%.1f", y(1) - 8) +
           "\">referencia</text>\n";
    // 335 is the middle of the plot area, 50 + 570 / 2, not that of the whole drawing.
    svg += "<text class=\"rotulo\" x=\"335\" y=\"296\" text-anchor=\"middle\">veces lo de la referencia "
           "(escala logaritmica)</text>\n";
    svg += "<text class=\"rotulo\" x=\"12\" y=\"14\">exponente</text>\n</svg>\n";
    return svg;
}

// Has no data-valor attribute, so the script sorts such a cell by its visible text.
std::string cell(const std::string &text) { return "<td>" + htmlEscape(text) + "</td>"; }

// Returns a titled block of lines as preformatted text, or "" for none.
std::string linesBlock(const std::string &title, const std::vector<std::string> &lines) {
    if (lines.empty()) return "";
    std::string html = "<p><b>" + htmlEscape(title) + ":</b></p><pre>";
    for (const std::string &line : lines) html += htmlEscape(line) + "\n";
    return html + "</pre>";
}

// A figure's cell sorts by its value; one without a value sorts last.
std::string figureCell(const std::string &text, const std::string &value) {
    // The value goes in unescaped: callers must pass a plain number or "". The script reads "" as
    // null and tests for it before reversing the order, so these rows stay last when descending
    // too.
    return "<td data-valor=\"" + value + "\">" + htmlEscape(text) + "</td>";
}

// The unit is appended as given and must bring its own leading space, as " ms" does.
std::string figureCell(const std::optional<int64_t> &value, const char *unit) {
    return value ? figureCell(std::to_string(*value) + unit, std::to_string(*value)) : figureCell("-", "");
}

// Sorting uses six decimals while two are shown, so 1.231 and 1.234 both read 1.23 but still sort
// apart.
std::string figureCell(const std::optional<double> &value) {
    return value ? figureCell(format("%.2f", *value), format("%.6f", *value)) : figureCell("-", "");
}

// Each section appears only if the record has something for it; a record with none still gets the
// fold, empty but for its summary.
std::string details(const GradeRecord &r) {
    std::string html = "<details><summary>ver</summary>";
    if (!r.diagnostic.empty()) html += "<p><b>Diagnostico:</b> " + htmlEscape(r.diagnostic) + "</p>";
    if (!r.extraDiagnostic.empty()) {
        html += "<p><b>Pruebas extendidas:</b> " + htmlEscape(r.extraDiagnostic) + "</p>";
    }
    if (!r.compileLog.empty()) {
        html += "<p><b>Compilacion:</b></p><pre>" + htmlEscape(firstLines(r.compileLog, kLogLines)) + "</pre>";
    }
    if (!r.warnings.empty()) {
        html += "<p><b>Advertencias:</b></p><ul>";
        for (const std::string &w : r.warnings) html += "<li>" + htmlEscape(w) + "</li>";
        html += "</ul>";
    }
    // linesBlock gives "" for an empty list, so no test is needed here, and the count in the title
    // disappears along with the block.
    html += linesBlock("Lineas propias (" + std::to_string(r.extraLines) + ")", r.extraOutput);
    html += linesBlock("Errores propios", r.extraStderr);
    if (r.cpuMs) html += "<p>CPU " + std::to_string(*r.cpuMs) + " ms, tiempo real " +
                          std::to_string(r.wallMs.value_or(0)) + " ms, referencia " +
                          std::to_string(r.referenceMs) + " ms</p>";
    if (!r.rounds.empty()) {
        html += "<p><b>Rondas a la par con la solucion del proyecto</b> (primera ejecucion: " +
                (r.firstOverheadPct ? std::to_string(*r.firstOverheadPct) + " %" : std::string("-")) +
                "; comparada con " + std::to_string(r.verdictReferenceMs) + " ms):</p><ol>";
        for (const outside::Round &round : r.rounds) {
            // For a stopped round the time is only a lower bound, which the added words tell the
            // reader.
            html += "<li>referencia " + std::to_string(round.refMs) + " ms, entrega " +
                    std::to_string(round.solutionMs) + " ms" + (round.stopped ? " o mas (detenida)" : "") + "</li>";
        }
        html += "</ol>";
    }
    if (!r.judgedAt.empty()) html += "<p>Juzgada el " + htmlEscape(r.judgedAt) + "</p>";
    return html + "</details>";
}

// The class names must match those written by histogram and scatter, and the arrows in the
// headings depend on the aria-sort attribute that sortBy sets.
const char kStyle[] = R"(
body { font-family: sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; }
#conteos { display: flex; flex-wrap: wrap; gap: .5em; padding: 0; list-style: none; }
#conteos button { border: 1px solid #888; background: #f4f4f4; padding: .3em .6em; cursor: pointer; }
#conteos button.activo { background: #234; color: #fff; }
.graficos { display: flex; flex-wrap: wrap; gap: 1em; }
.graficos figure { margin: 0; flex: 1 1 420px; max-width: 640px; }
.grafico { width: 100%; height: auto; }
.eje, .marco { stroke: #444; fill: none; }
.barra { fill: #4a78a8; }
.umbral { stroke: #c0392b; stroke-width: 2; stroke-dasharray: 5 3; }
.umbral-texto { fill: #c0392b; }
.punto { fill: #4a78a8; fill-opacity: .7; }
.referencia { stroke: #c0392b; stroke-width: 3; }
.rotulo { font-size: 12px; fill: #333; }
table { border-collapse: collapse; width: 100%; font-size: .9em; }
th, td { border-bottom: 1px solid #ddd; padding: .25em .4em; text-align: left; vertical-align: top; }
th { cursor: pointer; background: #eee; position: sticky; top: 0; }
th[aria-sort="ascending"]::after { content: " \25B2"; }
th[aria-sort="descending"]::after { content: " \25BC"; }
td[data-valor] { text-align: right; white-space: nowrap; }
pre { white-space: pre-wrap; background: #f7f7f7; padding: .4em; }
@media print { #conteos button, select { border: none; } th { position: static; } details { display: block; } }
)";

// Sorting and filtering; a fragment such as #orden=3,desc&veredicto=correcta
// applies the same on load, so that a view can be linked to.
const char kScript[] = R"(
(function () {
  var table = document.getElementById('entregas');
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var heads = table.tHead.rows[0].cells;
  var select = document.getElementById('filtro');
  function key(row, column) {
    var c = row.cells[column];
    if (c.hasAttribute('data-valor')) {
      var v = c.getAttribute('data-valor');
      return v === '' ? null : parseFloat(v);
    }
    return c.textContent;
  }
  function sortBy(column, descending) {
    var numeric = heads[column].getAttribute('data-tipo') === 'numero';
    rows.sort(function (a, b) {
      var x = key(a, column), y = key(b, column);
      if (x === null || y === null) return x === y ? 0 : (x === null ? 1 : -1);
      var order = numeric ? x - y : (x < y ? -1 : x > y ? 1 : 0);
      return descending ? -order : order;
    });
    rows.forEach(function (row) { body.appendChild(row); });
    for (var i = 0; i < heads.length; i++) heads[i].removeAttribute('aria-sort');
    heads[column].setAttribute('aria-sort', descending ? 'descending' : 'ascending');
  }
  function filter(verdict) {
    select.value = verdict;
    rows.forEach(function (row) {
      row.hidden = verdict !== '' && row.getAttribute('data-veredicto') !== verdict;
    });
    var buttons = document.querySelectorAll('#conteos button');
    for (var i = 0; i < buttons.length; i++) {
      buttons[i].classList.toggle('activo', buttons[i].getAttribute('data-veredicto') === verdict);
    }
  }
  for (var i = 0; i < heads.length; i++) {
    heads[i].addEventListener('click', (function (column) {
      return function () {
        sortBy(column, heads[column].getAttribute('aria-sort') === 'ascending');
      };
    })(i));
  }
  select.addEventListener('change', function () { filter(select.value); });
  var buttons = document.querySelectorAll('#conteos button');
  for (var j = 0; j < buttons.length; j++) {
    buttons[j].addEventListener('click', function () {
      var v = this.getAttribute('data-veredicto');
      filter(select.value === v ? '' : v);
    });
  }
  var fragment = {};
  location.hash.replace(/^#/, '').split('&').forEach(function (part) {
    var pair = part.split('=');
    if (pair[0]) fragment[pair[0]] = decodeURIComponent(pair[1] || '');
  });
  if (fragment.orden) {
    var parts = fragment.orden.split(',');
    sortBy(parseInt(parts[0], 10), parts[1] === 'desc');
  }
  if (fragment.veredicto !== undefined) filter(fragment.veredicto);
  // How long the page took to be ready, for whoever checks it.
  document.documentElement.setAttribute('data-listo-ms', String(Math.round(performance.now())));
})();
)";

}  // namespace

// Going character by character escapes each one once, so the & of an entity just written isn't
// escaped again; calling it twice on a text would do that. Both quotes are covered, so the result
// also fits inside a quoted attribute. Bytes of UTF-8 sequences pass through unchanged.
std::string htmlEscape(const std::string &text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string toHtml(const GradeReport &report) {
    std::map<std::string, int> counts;
    for (const GradeRecord &r : report.submissions) ++counts[r.verdict];
    // The policy blocks every load except inline style and script, so a linked style sheet, font
    // or image added to the page would not appear.
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
        "<title>Calificacion de asignarPrev</title>\n<style>";
    html += kStyle;
    html += "</style>\n</head>\n<body>\n<h1>Calificacion de asignarPrev</h1>\n<p>";
    html += std::to_string(report.submissions.size()) + " entregas; referencia: ";
    // A referenceMs of 0 or less means there is no single reference time for the whole report.
    html += report.referenceMs > 0 ? std::to_string(report.referenceMs) + " ms" : "la de cada parte";
    html += "; compilacion del juez " + htmlEscape(report.judgeBuild) + "</p>\n<ul id=\"conteos\">\n";
    // Going through kVerdicts instead of counts fixes the order of the buttons, which would
    // otherwise be alphabetical. Verdicts that no submission got have no button.
    for (const char *verdict : kVerdicts) {
        if (counts[verdict] == 0) continue;
        html += "<li><button type=\"button\" data-veredicto=\"" + std::string(verdict) + "\">" + verdict +
                ": <span class=\"cuenta\">" + std::to_string(counts[verdict]) + "</span></button></li>\n";
    }
    html += "</ul>\n<section class=\"graficos\">\n<figure>" + histogram(report) +
            "<figcaption>Sobrecosto de cada entrega juzgada; la linea marca el umbral de 80 "
            "%.</figcaption></figure>\n<figure>" +
            scatter(report) +
            "<figcaption>Pruebas extendidas: cuanto cuesta enlazar contra la referencia y como crece "
            "el tiempo (1 lineal, 2 cuadratico).</figcaption></figure>\n</section>\n";
    html += "<p><label>Veredicto: <select id=\"filtro\"><option value=\"\">todos</option>";
    // Unlike the buttons, the list has every verdict, even with no submissions. The script's
    // filter assigns the verdict to this select, so each button's value needs an option here; the
    // empty value shows all rows.
    for (const char *verdict : kVerdicts) {
        html += "<option value=\"" + std::string(verdict) + "\">" + verdict + "</option>";
    }
    // The script finds columns by position, counting from 0, so #orden=3 sorts by tiempo. Headings
    // and row cells must keep the same order, and data-tipo must be numero exactly for the columns
    // filled by figureCell, or their values are compared as text.
    html += "</select></label></p>\n<table id=\"entregas\">\n<thead><tr>"
            "<th data-tipo=\"texto\">entrega</th><th data-tipo=\"texto\">veredicto</th>"
            "<th data-tipo=\"numero\">sobrecosto</th><th data-tipo=\"numero\">tiempo</th>"
            "<th data-tipo=\"texto\">caso</th><th data-tipo=\"texto\">diagnostico</th>"
            "<th data-tipo=\"texto\">extendidas</th><th data-tipo=\"numero\">razon de enlazado</th>"
            "<th data-tipo=\"numero\">exponente</th><th data-tipo=\"texto\">detalles</th>"
            "</tr></thead>\n<tbody>\n";
    for (const GradeRecord &r : report.submissions) {
        // The row's data-veredicto is what the filter compares with the button or option chosen,
        // so it must hold the same string as they do. The overhead cell shows overheadText but
        // sorts by the bare percentage.
        html += "<tr data-veredicto=\"" + htmlEscape(r.verdict) + "\">" + cell(r.name) + cell(r.verdict) +
                (r.overheadPct ? figureCell(overheadText(r), std::to_string(*r.overheadPct)) : figureCell("-", "")) +
                figureCell(r.timeMs, " ms") + cell(r.caseTitle) +
                cell(r.diagnostic) + cell(r.extraVerdict.empty() ? "-" : r.extraVerdict) +
                figureCell(r.linkRatio) + figureCell(r.growthExponent) + "<td>" + details(r) + "</td></tr>\n";
    }
    html += "</tbody>\n</table>\n<script>";
    // The script looks up the table and the select as soon as it runs, so it has to come after
    // both. It is inserted raw, so its text must not contain a closing script tag.
    html += kScript;
    html += "</script>\n</body>\n</html>\n";
    return html;
}

}  // namespace grading
