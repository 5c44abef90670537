#!/usr/bin/env bash
# The HTML report of 500 submissions in a real browser (headless Chromium):
# it loads without errors in the console, its table holds the rows and values
# of the JSON report, sorting and filtering work (driven through the page's
# fragment, which runs the same code as a click, by a column's name or its
# place) and the plots follow the filter, a hostile name and hostile output
# stay text, details wrap within the window, and it is under 2 MB and ready
# in under a second of an idle machine (the quickest of its loads, each time
# divided by how much slower the machine ran just then, as the test suite and
# anything beside it load the machine). A screenshot is kept at SCREENSHOT.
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
view() {  # FRAGMENT COLUMN-NAME ORDER VERDICT
    browse --dump-dom "file://$work/page.html#$1" >"$work/dom.html" || fail "chromium failed on #$1"
    /usr/bin/python3 "$here/check_page.py" "$work/back.json" "$work/dom.html" "$2" "$3" "$4" \
        >"$work/check.txt" || fail "the page sorted or filtered as #$1 is wrong: $(grep FAIL "$work/check.txt")"
    ready=$(grep -xE '[0-9]+' "$work/check.txt") && echo "$ready $(slowdown)" >>"$work/ready.txt"
}
view "orden=entrega" entrega asc ""
view "orden=2,desc&veredicto=correcta" sobrecosto desc correcta
view "orden=exponente&veredicto=correcta" exponente asc correcta
view "orden=veredicto,desc&veredicto=no_compila&detalles=abiertos" veredicto desc no_compila
view "veredicto=demasiado_lenta&detalles=abiertos" entrega asc demasiado_lenta
view "orden=razon%20de%20enlazado,desc" "razon de enlazado" desc ""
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
