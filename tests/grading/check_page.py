"""Checks a page that Chromium rendered (--dump-dom) against the JSON report
it was made from: the rows shown are the page asked for of the whole class
sorted and filtered, with their values and details, the pager says so, the
plots are drawn from every row the filter lets through (the histogram's
counts, the scatter's points and names, both axes' titles), when and where
it was graded, the one script, a page no wider than the window, and the time
the page took to be ready. Without its script (PAGE "sin-guion"), the page
shows every row of the report, details and all, and draws no plot.

    check_page.py REPORT.json DOM.html COLUMN ORDER VERDICT [PAGE]

COLUMN is the name of the column sorted by (its head's text), ORDER asc or
desc, VERDICT the one filtered by ('' for all), PAGE the table's page from 1
(1 if not given). Prints what differs and exits 1 if anything.
"""
import json
import sys
from html.parser import HTMLParser

PAGE_ROWS = 100  # the rows of one page of the table


class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.scripts, self.ready_ms, self.overflow, self.laid_out = [], 0, None, None, None
        self.heads, self.head = [], None  # each column's (name, data-tipo)
        self.row = self.cell = None
        self.depth = 0  # nesting inside a cell's <details>
        self.plot = self.text = None  # the svg and the text element inside
        self.plots = {"histograma": {"counts": 0, "points": [], "titles": []},
                      "dispersion": {"counts": 0, "points": [], "titles": []}}
        self.context = None
        self.pager = None  # the first pager's text

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "html":
            self.ready_ms = attrs.get("data-listo-ms")
            self.overflow = attrs.get("data-desborde-px")
            self.laid_out = attrs.get("data-filas-vistas")
        if tag == "script":
            self.scripts += 1
        if tag == "p" and attrs.get("class") == "contexto":
            self.context = ""
        if tag == "span" and attrs.get("class") == "filas" and self.pager is None:
            self.pager = ""
        if tag == "svg" and attrs.get("id") in self.plots:
            self.plot = self.plots[attrs["id"]]
        elif self.plot is not None and tag == "rect":
            self.plot["counts"] += int(attrs.get("data-cuenta", 0))
        elif self.plot is not None and tag in ("title", "text"):
            self.text = (tag, attrs.get("class", ""), "")
        if tag == "th":
            self.head = ("", attrs.get("data-tipo"))
        if tag == "tr" and "data-veredicto" in attrs:
            self.row = {"hidden": "hidden" in attrs, "cells": [], "details": 0}
        elif tag == "td" and self.row is not None and self.cell is None:
            self.cell = ""
        elif tag == "details":
            self.depth += 1
            if self.row is not None:
                self.row["details"] += 1

    def handle_endtag(self, tag):
        if tag == "th" and self.head is not None:
            self.heads.append(self.head)
            self.head = None
        elif tag == "svg":
            self.plot = None
        elif tag == "span" and isinstance(self.pager, str):
            self.pager = (self.pager,)
        elif tag == "p" and self.context is not None and not isinstance(self.context, tuple):
            self.context = (self.context,)
        elif self.text is not None and tag == self.text[0]:
            kind, cls, text = self.text
            if kind == "title" and self.plot is self.plots["dispersion"]:
                self.plot["points"].append(text.rsplit(": ", 1)[0])
            elif cls == "titulo-eje":
                self.plot["titles"].append(text)
            self.text = None
        elif tag == "details":
            self.depth -= 1
        elif tag == "td" and self.cell is not None and self.depth == 0:
            self.row["cells"].append(self.cell)
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.rows.append(self.row)
            self.row = None

    def handle_data(self, data):
        if self.head is not None:
            self.head = (self.head[0] + data, self.head[1])
        if self.text is not None:
            self.text = self.text[:2] + (self.text[2] + data,)
        if isinstance(self.context, str):
            self.context += data
        if isinstance(self.pager, str):
            self.pager += data
        if self.cell is not None and self.depth == 0:
            self.cell += data


report_path, dom_path, name, order, verdict = sys.argv[1:6]
page_asked = sys.argv[6] if len(sys.argv) > 6 else "1"
scripted = page_asked != "sin-guion"
report = json.load(open(report_path, encoding="utf-8"))
page = Page()
page.feed(open(dom_path, encoding="utf-8").read())
failures = []
names = [head[0] for head in page.heads]
if name not in names:
    sys.exit(f"FAIL: the table has no column {name!r}, only {names}")
column = names.index(name)
numeric = page.heads[column][1] == "numero"


def shown(value, unit=""):
    if value is None:
        return "-"
    return (f"{value:.2f}" if isinstance(value, float) else str(value)) + unit


def key(cells):
    text = cells[column]
    if numeric:
        return float(text.split()[0]) if text != "-" else None
    return text


# Every row as the table shows it, in the report's order.
expected = [(s["name"], s["verdict"], shown(s["overhead_pct"], " %"), shown(s["time_ms"], " ms"),
             s["case"] or "", s["diagnostic"] or "", s["extra_verdict"] or "-",
             shown(s["link_ratio"]), shown(s["growth_exponent"])) for s in report["submissions"]]
found = [tuple(r["cells"][:9]) for r in page.rows]
if page.scripts != 1:
    failures.append(f"the page holds {page.scripts} scripts")
if any(r["details"] != 1 or r["hidden"] for r in page.rows):
    failures.append("a row shown is hidden or lacks its details")
histogram, scatter = page.plots["histograma"], page.plots["dispersion"]
if not scripted:
    if sorted(found) != sorted(expected):
        failures.append(f"the table differs from the JSON: {sorted(set(found) ^ set(expected))[:3]}")
    if page.pager is not None or histogram["counts"] or scatter["points"] or page.ready_ms is not None:
        failures.append("a page without its script shows its pages, its plots or its time")
    if page.laid_out != str(len(expected)):  # stamped by the test
        failures.append(f"{page.laid_out} rows of {len(expected)} are laid out without the script")
else:
    # The class sorted as the page sorts: stably, with empty values last.
    passing = [row for row in expected if not verdict or row[1] == verdict]
    present = sorted((row for row in passing if key(row) is not None), key=key, reverse=order == "desc")
    ordered = present + [row for row in passing if key(row) is None]
    last = max(0, (len(ordered) - 1) // PAGE_ROWS)
    at = min(max(int(page_asked) - 1, 0), last) * PAGE_ROWS
    if found != ordered[at:at + PAGE_ROWS]:
        failures.append(f"the rows shown are not rows {at + 1} on of the class sorted by {name} {order}"
                        f" and filtered by {verdict!r}: {found[:2]} ...")
    pager = f"filas {at + 1} a {at + len(found)} de {len(ordered)}" if ordered else "ninguna fila"
    if page.pager != (pager,):
        failures.append(f"the pager says {page.pager}, not {pager}")
    shown_rows = [s for s in report["submissions"] if not verdict or s["verdict"] == verdict]
    want = len([s for s in shown_rows if s["overhead_pct"] is not None])
    if histogram["counts"] != want:
        failures.append(f"the histogram counts {histogram['counts']} submissions, expected {want}")
    want = sorted(s["name"] for s in shown_rows if s["link_ratio"] is not None and s["growth_exponent"] is not None)
    if sorted(scatter["points"]) != want:
        failures.append(f"the scatter shows {len(scatter['points'])} points, expected {len(want)}")
    if histogram["titles"] != ["sobrecosto (%)", "entregas"] or len(scatter["titles"]) != 2:
        failures.append(f"the axes' titles are {histogram['titles']} and {scatter['titles']}")
when = report["graded_at"]
graded = f"calificadas el {when[:10]} a las {when[11:16]} UTC en {report['host']}"
if page.context is None or graded not in page.context[0]:
    failures.append(f"the heading says {page.context}, not {graded}")
if page.overflow is None or int(page.overflow) > 0:  # stamped by the test without the script
    failures.append(f"the page overflows the window by {page.overflow} pixels")
if scripted and page.ready_ms is None:
    failures.append("the page's script did not finish")
elif scripted:
    print(page.ready_ms)
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
