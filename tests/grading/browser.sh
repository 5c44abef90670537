#!/usr/bin/env bash
# The HTML report of 500 submissions in a real browser (headless Chromium):
# it loads without errors in the console, sorting, filtering and the table's
# pages work on the whole class (driven through the page's fragment, which
# runs the same code as a click, by a column's name or its place; the
# pager's buttons clicked) and the plots follow the filter, a hostile name and hostile output stay text,
# details wrap within the window, and it is under 2 MB and ready in under a
# second of an idle machine (the quickest of its loads, each time divided by
# how much slower the machine ran just then, as the test suite and anything
# beside it load the machine). Without its script it shows the rows and
# values of the JSON report, details and all. In a small class whose points
# crowd the scatter, no name overprints another or a point, and each stands
# by its point. Every column's head is a button (reached and pressed from the
# keyboard as any button is) that sorts by it; names sort in Spanish, as
# people read them; and axe-core finds nothing serious or critical in the
# page as it opens, filtered, or with every row's details open. A
# screenshot is kept at SCREENSHOT.
#   browser.sh GRADER SCREENSHOT
set -uo pipefail
grader=$1 screenshot=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
/usr/bin/python3 "$here/make_big_report.py" 500 "$work/big.json"
"$grader" merge "$work/big.json" --html "$work/page.html" --json "$work/back.json" >/dev/null ||
    fail "the page could not be written"
size=$(stat -c %s "$work/page.html")
[ "$size" -lt 2000000 ] || fail "the page is $size bytes"

browse() {
    chromium --headless --no-sandbox --disable-gpu --enable-logging=stderr --v=0 \
        --user-data-dir="$work/profile" --window-size=1280,1800 "$@" 2>>"$work/console.txt"
}
# Prints how many times its CPU time a fixed busy loop takes now: 1 on an
# idle machine, more as others share its cores.
slowdown() {
    /usr/bin/python3 -c 'import time
wall, cpu = time.perf_counter(), time.process_time()
sum(range(3000000))
print(max(1.0, (time.perf_counter() - wall) / (time.process_time() - cpu)))'
}
# Adds to ready.txt each load's time in ms and the slowdown just after it.
view() {  # FRAGMENT COLUMN-NAME ORDER VERDICT [PAGE]
    browse --dump-dom "file://$work/page.html#$1" >"$work/dom.html" || fail "chromium failed on #$1"
    /usr/bin/python3 "$here/check_page.py" "$work/back.json" "$work/dom.html" "$2" "$3" "$4" "${5:-1}" \
        >"$work/check.txt" || fail "the page sorted or filtered as #$1 is wrong: $(grep FAIL "$work/check.txt")"
    ready=$(grep -xE '[0-9]+' "$work/check.txt") && echo "$ready $(slowdown)" >>"$work/ready.txt"
}
view "orden=entrega" entrega asc ""
view "orden=2,desc&veredicto=correcta&pagina=2" sobrecosto desc correcta 2
view "orden=exponente&veredicto=correcta" exponente asc correcta
view "orden=veredicto,desc&veredicto=no_compila&detalles=abiertos" veredicto desc no_compila
view "veredicto=demasiado_lenta&detalles=abiertos" entrega asc demasiado_lenta
view "orden=razon%20de%20enlazado,desc&pagina=5" "razón de enlazado" desc "" 5
# One browser: the page without its script (the test stamps how far it
# overflows and how many rows are laid out), the crowded scatter with it, and the pager's buttons clicked.
/usr/bin/python3 "$here/make_big_report.py" 25 "$work/crowd.json" apinadas
"$grader" merge "$work/crowd.json" --html "$work/crowd.html" >/dev/null || fail "the crowded page could not be written"
node "$here/chromium.js" "$work/page.html" off "(document.documentElement.setAttribute('data-desborde-px',
    document.documentElement.scrollWidth - document.documentElement.clientWidth),
    document.documentElement.setAttribute('data-filas-vistas', [...document.querySelectorAll('tbody tr')]
    .filter((row) => row.getClientRects().length).length), document.documentElement.outerHTML)" "$work/crowd.html" on "$(cat "$here/label_overlaps.js")" \
    "$work/page.html" on "['+1', 'fin', '-1', '0'].map((to) => (document.querySelector('[data-ir=\"' + to +
    '\"]').click(), [document.querySelector('.filas').textContent, document.querySelector('td').textContent]))" \
    >"$work/driven.json" || fail "chromium failed without the script, on the crowded scatter or on the pager"
/usr/bin/python3 - "$work/driven.json" "$work/bare.html" "$work/back.json" <<'PY' || fail "the scatter or the pager"
import json, sys
bare, names, turned = [json.loads(line) for line in open(sys.argv[1])]
open(sys.argv[2], "w", encoding="utf-8").write(bare)
print("scatter:", names)
if names["points"] != 25 or not names["names"] or names["overprinted"] or names["covering"] or names["far"]:
    sys.exit("FAIL: the scatter's names overprint, cover a point or stand apart")
rows = [s["name"] for s in json.load(open(sys.argv[3]))["submissions"]]
want = [[f"filas {at + 1} a {at + 100} de 500", rows[at]] for at in (100, 400, 300, 0)]
if turned != want:
    sys.exit(f"FAIL: the pager's buttons showed {turned}, not {want}")
PY
/usr/bin/python3 "$here/check_page.py" "$work/back.json" "$work/bare.html" entrega asc "" sin-guion ||
    fail "the page without its script is wrong"
# A class of Spanish names, sorted by the page's collator (descending, so
# that the order is the page's and not the report's), and its heads.
/usr/bin/python3 - "$work/big.json" "$work/names.json" <<'PY'
import json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
names = ["Álvaro", "Ángela", "Íñigo", "María José", "Marta", "Núñez", "Nuño", "Óscar", "Tomás", "zoe"]
report["submissions"] = [dict(report["submissions"][i], name=n) for i, n in enumerate(names)]
json.dump(report, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
PY
"$grader" merge "$work/names.json" --html "$work/names.html" >/dev/null || fail "the page of names could not be written"
node "$here/chromium.js" "$work/names.html#orden=entrega,desc" on "[[...document.querySelectorAll('tbody td:first-child')]
    .map((td) => td.textContent), [...document.querySelectorAll('th')].every((th) => th.children.length === 1 &&
    th.firstChild.tagName === 'BUTTON' && th.firstChild.tabIndex === 0), (document.querySelector('th:nth-child(3) button')
    .click(), document.querySelector('th:nth-child(3)').getAttribute('aria-sort'))]" >"$work/names.txt" ||
    fail "chromium failed on the page of names"
want='[["zoe","Tomás","Óscar","Nuño","Núñez","Marta","María José","Íñigo","Ángela","Álvaro"],true,"ascending"]'
[ "$(cat "$work/names.txt")" = "$want" ] || fail "names, heads or their buttons: $(cat "$work/names.txt"), not $want"
node "$here/accessibility.js" "$work/page.html" 0 "$work/page.html" "document.querySelector('#conteos button').click()" \
    "$work/page.html" "document.querySelectorAll('details').forEach((d) => { d.open = true; })" \
    >"$work/axe.txt" || fail "axe-core found serious or critical faults: $(cat "$work/axe.txt")"
browse --screenshot="$screenshot" "file://$work/page.html" >/dev/null ||
    fail "no screenshot"
[ -s "$screenshot" ] || fail "the screenshot is empty"
quickest=$(awk '{ printf "%d ms of an idle machine (%d ms, %.1f times slower)\n", $1 / $2, $1, $2 }' \
    "$work/ready.txt" | sort -n | head -n 1)
[ -n "$quickest" ] && [ "${quickest%% *}" -lt 1000 ] || fail "the page was ready after ${quickest:-? ms} at best"
if grep -E 'CONSOLE|Uncaught|Refused' "$work/console.txt"; then
    fail "the console has errors"
fi
if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "ok: $size bytes, ready after $quickest"
