#!/usr/bin/env bash
# The similarity command on a small class with a renamed, reordered copy, an
# independent solution, one built on the README's example and a hostile file
# (its name and its text markup, an #include of /etc/shadow): the terminal's
# one line names the copy alone, the JSON follows its schema and names no
# other pair, and in headless Chromium the page opens the pair side by side,
# both files' lines numbered and the matching ones marked, every text of a
# file shown as text, on a page of the comparison alone.
#   similarity.sh GRADER SCHEMA
set -uo pipefail
grader=$1 schema=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
mkdir "$work/clase"
cp "$here/entregas/iterative_stack.cpp" "$work/clase/pila.cpp"
cp "$here/entregas/morris.c" "$work/clase/morris.c"
# The same walk: every name changed, comments gone, the layout and the order
# of its parts changed.
sed -e 's/stack/montón/g; s/top/cima/g; s/current/nodo/g; s/last/ultimo/g; s|//.*||' \
    "$here/entregas/iterative_stack.cpp" | tr -s ' ' >"$work/clase/copia.cpp"
awk '/^```c$/ { inside = 1; next } /^```$/ && inside { exit } inside' "$here/../../README.md" >"$work/clase/ejemplo.c"
printf '#include "/etc/shadow"\n// </script><img src=x onerror=alert(1)>\nint x;\n' >"$work/clase/<img src=x onerror=alert(1)>.c"
"$grader" similitud "$work/clase" --json "$work/s.json" --html "$work/s.html" >"$work/out" 2>"$work/err" ||
    fail "similitud ended with status $?: $(cat "$work/err")"
grep -q '^Similitud: 1 par con 90 % o más (el más alto, copia.cpp y pila.cpp: ' "$work/out" ||
    fail "the line is $(cat "$work/out")"
/usr/bin/python3 - "$schema" "$work/s.json" <<'PY' || fail "the JSON report"
import json, sys, jsonschema
report = json.load(open(sys.argv[2]))
jsonschema.validate(report, json.load(open(sys.argv[1])))
s = report["similarity"]
assert [(p["a"], p["b"]) for p in s["pairs"]] == [("copia.cpp", "pila.cpp")], s["pairs"]
assert s["pairs"][0]["fragments"], "no fragment"
assert [b["name"] for b in s["base"]] == ["README.md", "asignar_prev.h"], s["base"]
assert len(s["documents"]) == 5 and not s["unread"], (len(s["documents"]), s["unread"])
PY
node "$here/chromium.js" "$work/s.html" on "(document.querySelector('#pares button[data-par=\"0\"]').click(),
    {shown: !document.getElementById('lado-a-lado').hidden,
     names: [...document.querySelectorAll('#lado-a-lado figcaption')].map((c) => c.textContent),
     lines: [...document.querySelectorAll('#lado-a-lado pre')].map((p) => p.querySelectorAll('.linea').length),
     marked: [...document.querySelectorAll('#lado-a-lado pre')].map((p) => p.querySelectorAll('.coincide').length),
     images: document.querySelectorAll('img').length, scripts: document.scripts.length,
     rows: document.querySelectorAll('#pares tbody tr').length})" >"$work/driven.json" ||
    fail "chromium failed on the page"
/usr/bin/python3 - "$work/driven.json" "$work/clase" <<'PY' || fail "the pair side by side"
import json, sys
seen = json.loads(open(sys.argv[1]).read().splitlines()[0])
print("side by side:", seen)
lines = [len(open(sys.argv[2] + "/" + n).read().splitlines()) for n in ("copia.cpp", "pila.cpp")]
assert seen["shown"] and seen["names"] == ["copia.cpp", "pila.cpp"], seen
assert seen["lines"] == lines, (seen["lines"], lines)
assert all(m > 3 for m in seen["marked"]), seen["marked"]
assert seen["images"] == 0 and seen["scripts"] == 2 and seen["rows"] == 1, seen
PY
echo ok
