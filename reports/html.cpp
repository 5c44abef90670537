#include "reports/html.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "reports/marks.h"

namespace grading {
namespace {

// How many lines of a compile log the details show.
constexpr int kLogLines = 12;

std::string format(const char *pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Returns the first count lines of text, each escaped.
std::string firstLines(const std::string &text, int count) {
    std::istringstream lines(text);
    std::string line, kept;
    for (int i = 0; i < count && std::getline(lines, line); ++i) kept += htmlEscape(line) + "\n";
    return kept;
}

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
    return "<td data-valor=\"" + value + "\">" + htmlEscape(text) + "</td>";
}

std::string figureCell(const std::optional<int64_t> &value, const char *unit) {
    return value ? figureCell(std::to_string(*value) + unit, std::to_string(*value)) : figureCell("-", "");
}

std::string figureCell(const std::optional<double> &value) {
    return value ? figureCell(format("%.2f", *value), format("%.6f", *value)) : figureCell("-", "");
}

std::string details(const GradeRecord &r) {
    std::string html = "<details><summary>ver</summary>";
    if (!r.markNote.empty()) html += "<p><b>Nota:</b> " + htmlEscape(r.markNote) + "</p>";
    if (!r.diagnostic.empty()) html += "<p><b>Diagnostico:</b> " + htmlEscape(r.diagnostic) + "</p>";
    if (!r.extraDiagnostic.empty()) {
        html += "<p><b>Pruebas extendidas:</b> " + htmlEscape(r.extraDiagnostic) + "</p>";
    }
    if (!r.compileLog.empty()) {
        html += "<p><b>Compilacion:</b></p><pre>" + firstLines(r.compileLog, kLogLines) + "</pre>";
    }
    if (!r.warnings.empty()) {
        html += "<p><b>Advertencias:</b></p><ul>";
        for (const std::string &w : r.warnings) html += "<li>" + htmlEscape(w) + "</li>";
        html += "</ul>";
    }
    html += linesBlock("Lineas propias (" + std::to_string(r.extraLines) + ")", r.extraOutput);
    html += linesBlock("Errores propios", r.extraStderr);
    if (r.cpuMs)
        html += "<p>CPU " + std::to_string(*r.cpuMs) + " ms, tiempo real " + std::to_string(r.wallMs.value_or(0)) +
                " ms, referencia " + std::to_string(r.referenceMs) + " ms</p>";
    if (!r.rounds.empty()) {
        html += "<p><b>Rondas a la par con la solucion del proyecto</b> (primera ejecucion: " +
                (r.firstOverheadPct ? std::to_string(*r.firstOverheadPct) + " %" : std::string("-")) +
                "; comparada con " + std::to_string(r.verdictReferenceMs) + " ms):</p><ol>";
        for (const verdicts::Round &round : r.rounds) {
            html += "<li>referencia " + std::to_string(round.refMs) + " ms, entrega " +
                    std::to_string(round.solutionMs) + " ms" + (round.stopped ? " o mas (detenida)" : "") + "</li>";
        }
        html += "</ol>";
    }
    if (!r.judgedAt.empty()) html += "<p>Juzgada el " + htmlEscape(r.judgedAt) + "</p>";
    return html + "</details>";
}

// A colour per verdict class, dark enough to carry white text: greens pass,
// reds fail, purples and browns are the grader's own findings, and the two
// that go to a person (sin_veredicto, sospechosa) stand out in amber and pink.
const std::map<std::string, std::string> kColours = {
    {"correcta", "#2e7d32"},           {"demasiado_lenta", "#d84315"}, {"incorrecta", "#c62828"},
    {"error_de_ejecucion", "#6a1b9a"}, {"limite_excedido", "#5d4037"}, {"no_compila", "#455a64"},
    {"sin_veredicto", "#9a6700"},      {"sospechosa", "#ad1457"},      {"sin_solucion", "#757575"}};

const char kStyle[] = R"(
body { font-family: sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; margin-bottom: .2em; }
.contexto { margin-top: 0; color: #444; }
#conteos { display: flex; flex-wrap: wrap; gap: .5em; padding: 0; list-style: none; }
#conteos button { border: 2px solid var(--c, #888); background: var(--c, #888); color: #fff;
  padding: .3em .7em; border-radius: 1em; cursor: pointer; font-size: 1em; }
#conteos button.activo { outline: 3px solid #111; outline-offset: 1px; }
#conteos.filtrado button:not(.activo) { opacity: .45; }
.chip { background: var(--c, #888); color: #fff; padding: .05em .5em; border-radius: .8em; white-space: nowrap; }
tr[data-veredicto] td:first-child { border-left: 6px solid var(--c, #888); }
.graficos { display: flex; flex-wrap: wrap; gap: 1em; }
.graficos figure { margin: 0; flex: 1 1 420px; max-width: 660px; }
.grafico { width: 100%; height: auto; }
.grafico .barra, .grafico .punto { fill: var(--c, #4a78a8); }
.grafico .punto { fill-opacity: .8; stroke: #fff; stroke-width: .8; }
.eje { stroke: #444; fill: none; }
.rejilla { stroke: #ddd; }
.umbral { stroke: #c0392b; stroke-width: 2; stroke-dasharray: 5 3; }
.umbral-texto { fill: #c0392b; }
.referencia { stroke: #111; stroke-width: 2.5; }
.rotulo { font-size: 12px; fill: #333; }
.nombre { font-size: 10px; fill: #333; }
.titulo-eje { font-size: 13px; fill: #111; }
table { border-collapse: collapse; width: 100%; font-size: .9em; }
th, td { border-bottom: 1px solid #ddd; padding: .25em .4em; text-align: left; vertical-align: top; }
td:nth-child(1), td:nth-child(5), td:nth-child(6) { overflow-wrap: anywhere; min-width: 8em; }
td:first-child { min-width: 10em; }
td:last-child { min-width: 8em; }
th { cursor: pointer; background: #eee; position: sticky; top: 0; }
th[aria-sort="ascending"]::after { content: " \25B2"; }
th[aria-sort="descending"]::after { content: " \25BC"; }
td[data-valor] { text-align: right; white-space: nowrap; }
details { max-width: 40em; }
details p, details li { overflow-wrap: anywhere; }
pre { white-space: pre-wrap; overflow-wrap: anywhere; background: #f7f7f7; padding: .4em; }
footer { margin-top: 1.5em; color: #666; font-size: .85em; }
@media print { #conteos button, select { border: none; } th { position: static; } details { display: block; } }
)";

// Sorting, filtering and the two plots, drawn from the visible rows so that
// they follow the filter. A fragment such as #orden=3,desc&veredicto=correcta
// applies the same on load, so that a view can be linked to; &detalles=abiertos
// opens every row's details.
const char kScript[] = R"(
(function () {
  var table = document.getElementById('entregas');
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var heads = table.tHead.rows[0].cells;
  var select = document.getElementById('filtro');
  // The verdicts present, in the order of their counts: the stacking order.
  var order = Array.prototype.map.call(document.querySelectorAll('#conteos button'),
                                       function (b) { return b.getAttribute('data-veredicto'); });
  var SVG = 'http://www.w3.org/2000/svg';
  var W = 660, H = 300, L = 60, R = 16, T = 16, B = 46;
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
  // Adds an SVG element; text goes in as text, never as markup.
  function add(parent, tag, attrs, text) {
    var e = document.createElementNS(SVG, tag);
    for (var a in attrs) e.setAttribute(a, typeof attrs[a] === 'number' ? +attrs[a].toFixed(1) : attrs[a]);
    if (text !== undefined) e.textContent = text;
    parent.appendChild(e);
    return e;
  }
  // The least round step (1, 2 or 5 times a power of ten) that cuts span
  // into at most count parts.
  function roundStep(span, count) {
    var p = Math.pow(10, Math.floor(Math.log10(span / count || 1))), step = p;
    for (var i = 0; span / step > count; i++) step = [2, 5, 10][i % 3] * p * Math.pow(10, Math.floor(i / 3));
    return step;
  }
  // The multiples of step from lo to hi.
  function ticks(lo, hi, step) {
    var out = [];
    for (var t = Math.ceil(lo / step) * step; t <= hi + step * 1e-9; t += step) out.push(+t.toFixed(6));
    return out;
  }
  function frame(svg, xTitle, yTitle) {
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    add(svg, 'text', {class: 'titulo-eje', x: L + (W - L - R) / 2, y: H - 6, 'text-anchor': 'middle'}, xTitle);
    add(svg, 'text', {class: 'titulo-eje', x: 0, y: 0, 'text-anchor': 'middle',
                      transform: 'translate(14 ' + (T + (H - T - B) / 2) + ') rotate(-90)'}, yTitle);
  }
  function yAxis(svg, values, y, label) {
    values.forEach(function (v) {
      add(svg, 'line', {class: 'rejilla', x1: L, x2: W - R, y1: y(v), y2: y(v)});
      add(svg, 'text', {class: 'rotulo', x: L - 6, y: y(v) + 4, 'text-anchor': 'end'}, label(v));
    });
  }
  function xAxis(svg, values, x, label) {
    add(svg, 'line', {class: 'eje', x1: L, x2: W - R, y1: H - B, y2: H - B});
    add(svg, 'line', {class: 'eje', x1: L, x2: L, y1: T, y2: H - B});
    values.forEach(function (v) {
      add(svg, 'line', {class: 'eje', x1: x(v), x2: x(v), y1: H - B, y2: H - B + 4});
      add(svg, 'text', {class: 'rotulo', x: x(v), y: H - B + 17, 'text-anchor': 'middle'}, label(v));
    });
  }
  function empty(svg, text) {
    add(svg, 'text', {class: 'rotulo', x: W / 2, y: H / 2, 'text-anchor': 'middle'}, text);
  }
  // The overheads in bins, stacked by verdict, with the threshold drawn.
  function histogram(visible) {
    var svg = document.getElementById('histograma');
    frame(svg, 'sobrecosto (%)', 'entregas');
    var values = visible.filter(function (r) { return key(r, 2) !== null; });
    if (!values.length) return empty(svg, 'Ninguna entrega visible tiene sobrecosto');
    var pcts = values.map(function (r) { return key(r, 2); });
    var lo = Math.min(0, Math.min.apply(null, pcts)), hi = Math.max(100, Math.max.apply(null, pcts) + 1);
    var width = Math.max(10, roundStep(hi - lo, 40));
    lo = Math.floor(lo / width) * width;
    hi = Math.ceil(hi / width) * width;
    var bins = {}, most = 1;
    values.forEach(function (r) {
      var bin = Math.floor(key(r, 2) / width) * width, v = r.getAttribute('data-veredicto');
      bins[bin] = bins[bin] || {};
      bins[bin][v] = (bins[bin][v] || 0) + 1;
    });
    for (var b in bins) {
      var total = 0;
      for (var v in bins[b]) total += bins[b][v];
      most = Math.max(most, total);
    }
    var yTicks = ticks(0, most, Math.max(1, roundStep(most, 5)));
    var top = Math.max(most, yTicks[yTicks.length - 1]);
    var x = function (p) { return L + (p - lo) / (hi - lo) * (W - L - R); };
    var y = function (n) { return H - B - n / top * (H - T - B); };
    yAxis(svg, yTicks, y, String);
    xAxis(svg, ticks(lo, hi, Math.max(width, roundStep(hi - lo, 8))), x, String);
    Object.keys(bins).forEach(function (bin) {
      var at = 0;
      bin = +bin;
      order.forEach(function (v) {
        var n = bins[bin][v];
        if (!n) return;
        add(add(svg, 'rect', {class: 'barra v-' + v, 'data-cuenta': n, x: x(bin) + 1, y: y(at + n),
                              width: Math.max(1, x(bin + width) - x(bin) - 2), height: y(at) - y(at + n)}),
            'title', {}, bin + ' a ' + (bin + width - 1) + ' %: ' + n + ' ' + v);
        at += n;
      });
    });
    var u = x(80.5), room = u + 90 < W - R;
    add(svg, 'line', {class: 'umbral', x1: u, x2: u, y1: T, y2: H - B});
    add(svg, 'text', {class: 'rotulo umbral-texto', x: room ? u + 4 : u - 4, y: T + 12,
                      'text-anchor': room ? 'start' : 'end'}, 'umbral 80 %');
  }
  // Link ratio (log scale) against growth exponent, both fitted to the
  // visible points and the reference's (1, 1); names shown when few.
  function scatter(visible) {
    var svg = document.getElementById('dispersion');
    frame(svg, 'razon de enlazado: veces lo de la referencia (escala logaritmica)', 'exponente de crecimiento');
    var points = visible.filter(function (r) { return key(r, 7) !== null && key(r, 8) !== null; });
    if (!points.length) return empty(svg, 'Ninguna entrega visible paso las pruebas extendidas');
    var logs = points.map(function (r) { return Math.log10(Math.max(key(r, 7), 1e-6)); }).concat([0]);
    var exps = points.map(function (r) { return key(r, 8); }).concat([1]);
    function fitted(values, least) {
      var lo = Math.min.apply(null, values), hi = Math.max.apply(null, values);
      var pad = Math.max((hi - lo) * 0.08, least);
      return [lo - pad, hi + pad];
    }
    var xr = fitted(logs, 0.05), yr = fitted(exps, 0.05);
    var x = function (ratio) { return L + (Math.log10(ratio) - xr[0]) / (xr[1] - xr[0]) * (W - L - R); };
    var y = function (e) { return H - B - (e - yr[0]) / (yr[1] - yr[0]) * (H - T - B); };
    var lo = Math.pow(10, xr[0]), hi = Math.pow(10, xr[1]), xTicks = [];
    [[1, 2, 5], [1, 2, 3, 4, 5, 6, 7, 8, 9]].forEach(function (steps) {
      if (xTicks.length >= 3) return;
      xTicks = [];
      for (var k = Math.floor(xr[0]) - 1; k <= Math.ceil(xr[1]); k++) {
        steps.forEach(function (m) { var t = m * Math.pow(10, k); if (t >= lo && t <= hi) xTicks.push(t); });
      }
    });
    if (xTicks.length < 3) xTicks = ticks(lo, hi, roundStep(hi - lo, 5));
    var label = function (v) { return String(+v.toPrecision(3)); };
    yAxis(svg, ticks(yr[0], yr[1], roundStep(yr[1] - yr[0], 5)), y, label);
    xAxis(svg, xTicks, x, label);
    var named = points.length <= 25;
    points.forEach(function (r) {
      var name = r.cells[0].textContent, cx = x(Math.max(key(r, 7), 1e-6)), cy = y(key(r, 8));
      add(add(svg, 'circle', {class: 'punto v-' + r.getAttribute('data-veredicto'), r: 4.5, cx: cx, cy: cy}),
          'title', {}, name + ': ' + key(r, 7).toFixed(2) + ' veces, exponente ' + key(r, 8).toFixed(2));
      if (named) add(svg, 'text', {class: 'nombre', x: cx + 6, y: cy - 5}, name);
    });
    add(svg, 'path', {class: 'referencia',
                      d: 'M' + (x(1) - 7) + ' ' + y(1) + 'h14M' + x(1) + ' ' + (y(1) - 7) + 'v14'});
    add(svg, 'text', {class: 'rotulo', x: x(1) - 9, y: y(1) + 16, 'text-anchor': 'end'}, 'referencia');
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
    document.getElementById('conteos').classList.toggle('filtrado', verdict !== '');
    var visible = rows.filter(function (row) { return !row.hidden; });
    histogram(visible);
    scatter(visible);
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
  filter(fragment.veredicto || '');
  if (fragment.detalles === 'abiertos') {
    var all = document.querySelectorAll('details');
    for (var k = 0; k < all.length; k++) all[k].open = true;
  }
  // How long the page took to be ready and how far it overflows the window
  // sideways, for whoever checks it.
  var page = document.documentElement;
  page.setAttribute('data-listo-ms', String(Math.round(performance.now())));
  page.setAttribute('data-desborde-px', String(page.scrollWidth - page.clientWidth));
})();
)";

// Returns when and where the report was graded, as its heading says it.
std::string gradedWhenAndWhere(const GradeReport &report) {
    std::string text = report.gradedAt.size() >= 16 ? "calificadas el " + report.gradedAt.substr(0, 10) + " a las " +
                                                          report.gradedAt.substr(11, 5) + " UTC"
                                                    : "calificadas en fecha desconocida";
    return text + (report.host.empty() ? "" : " en " + report.host);
}

}  // namespace

std::string htmlEscape(const std::string &text) {
    // Line feeds stay, for the blocks of lines that the page shows as they are.
    std::string escaped;
    for (char c : printableLines(text)) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string toHtml(const GradeReport &report) {
    std::map<std::string, int> counts;
    for (const GradeRecord &r : report.submissions) ++counts[r.verdict];
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
        "<title>Calificacion de asignarPrev</title>\n<style>";
    html += kStyle;
    for (const auto &[verdict, colour] : kColours) html += ".v-" + verdict + " { --c: " + colour + "; }\n";
    html += "</style>\n</head>\n<body>\n<h1>Calificacion de asignarPrev</h1>\n<p class=\"contexto\">";
    html += std::to_string(report.submissions.size()) + " entregas, " + htmlEscape(gradedWhenAndWhere(report));
    html += "; referencia: ";
    html += report.referenceMs > 0 ? std::to_string(report.referenceMs) + " ms"
                                   : "la de cada entrega (" + referenceSpread(report.submissions) + ")";
    html += "</p>\n";
    if (!report.isolated) html += "<p><b>" + htmlEscape(kUnisolatedNote) + "</b></p>\n";
    if (report.partial) {
        html += "<p id=\"parcial\">Informe parcial: faltan las partes " +
                shardNames(missingShards(report), report.shardCount) + "</p>\n";
    }
    html += "<ul id=\"conteos\">\n";
    for (const char *verdict : kVerdicts) {
        if (counts[verdict] == 0) continue;
        html += "<li><button type=\"button\" class=\"v-" + std::string(verdict) + "\" data-veredicto=\"" + verdict +
                "\">" + verdict + ": <span class=\"cuenta\">" + std::to_string(counts[verdict]) +
                "</span></button></li>\n";
    }
    html +=
        "</ul>\n<section class=\"graficos\">\n<figure><svg id=\"histograma\" class=\"grafico\" "
        "viewBox=\"0 0 660 300\" role=\"img\" aria-label=\"Histograma de sobrecostos\"></svg>"
        "<figcaption>Sobrecosto de cada entrega visible, por veredicto; la linea marca el umbral de 80 "
        "%.</figcaption></figure>\n<figure><svg id=\"dispersion\" class=\"grafico\" "
        "viewBox=\"0 0 660 300\" role=\"img\" aria-label=\"Razon de enlazado contra exponente de "
        "crecimiento\"></svg><figcaption>Pruebas extendidas: cuanto cuesta enlazar contra la referencia "
        "y como crece el tiempo (1 lineal, 2 cuadratico); el nombre, al pasar por el punto."
        "</figcaption></figure>\n</section>\n";
    html += "<p><label>Veredicto: <select id=\"filtro\"><option value=\"\">todos</option>";
    for (const char *verdict : kVerdicts) {
        html += "<option value=\"" + std::string(verdict) + "\">" + verdict + "</option>";
    }
    html +=
        "</select></label></p>\n<table id=\"entregas\">\n<thead><tr>"
        "<th data-tipo=\"texto\">entrega</th><th data-tipo=\"texto\">veredicto</th>"
        "<th data-tipo=\"numero\">sobrecosto</th><th data-tipo=\"numero\">tiempo</th>"
        "<th data-tipo=\"texto\">caso</th><th data-tipo=\"texto\">diagnostico</th>"
        "<th data-tipo=\"texto\">extendidas</th><th data-tipo=\"numero\">razon de enlazado</th>"
        "<th data-tipo=\"numero\">exponente</th><th data-tipo=\"numero\">nota</th>"
        "<th data-tipo=\"texto\">detalles</th>"
        "</tr></thead>\n<tbody>\n";
    for (const GradeRecord &r : report.submissions) {
        std::string verdict = htmlEscape(r.verdict);
        html += "<tr class=\"v-" + verdict + "\" data-veredicto=\"" + verdict + "\">" + cell(r.name) +
                "<td><span class=\"chip\">" + verdict + "</span></td>" +
                (r.overheadPct ? figureCell(overheadText(r), std::to_string(*r.overheadPct)) : figureCell("-", "")) +
                figureCell(r.timeMs, " ms") + cell(r.caseTitle) + cell(r.diagnostic) +
                cell(r.extraVerdict.empty() ? "-" : r.extraVerdict) + figureCell(r.linkRatio) +
                figureCell(r.growthExponent) + figureCell(markShown(r), r.mark ? format("%.6f", *r.mark) : "") +
                "<td>" + details(r) + "</td></tr>\n";
    }
    html +=
        "</tbody>\n</table>\n<footer>Compilacion del juez: " + htmlEscape(report.judgeBuild) + "</footer>\n<script>";
    html += kScript;
    html += "</script>\n</body>\n</html>\n";
    return html;
}

}  // namespace grading
