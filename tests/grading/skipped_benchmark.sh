#!/usr/bin/env bash
# Two submissions right on every tree that the judge checks before its
# benchmark and wrong in it: one links no tree above 100 nodes, one nothing
# after the first 306 calls. Each is incorrecta in the benchmark, with the
# judge's diagnostic, and its feedback names the phase and its trees.
#   skipped_benchmark.sh GRADER
set -uo pipefail
grader=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
class="$work/entregas"
mkdir "$class"
cp "$here/../solutions/skips_large_trees.c" "$here/../solutions/skips_benchmark.c" "$class/"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
"$grader" "$class" --ref 20000 -j 2 --cache "" --json "$work/r.json" --retroalimentacion "$work/textos" \
    >/dev/null 2>"$work/progress" </dev/null || fail "the grading failed: $(cat "$work/progress")"
/usr/bin/python3 - "$work/r.json" <<'PY' || fail "the JSON report is wrong"
import json, re, sys
rows = json.load(open(sys.argv[1], encoding="utf-8"))["submissions"]
bad = [r for r in rows if (r["verdict"], r["case"]) != ("incorrecta", "Benchmark de asignarPrev")
       or not re.fullmatch(r"El valor retornado debio ser [0-9]+, no 0", r["diagnostic"])]
if len(rows) != 2 or bad:
    print("wrong:", rows)
    sys.exit(1)
PY
for text in "$work/textos"/*; do
    grep -qxF "Caso: Benchmark de asignarPrev" "$text" || fail "$text does not name the benchmark"
    grep -q "^El benchmark enlaza .* elegidos al azar en cada ejecución\.$" "$text" ||
        fail "$text does not say what the benchmark checks"
done
[ "$(ls "$work/textos" | wc -l)" -eq 2 ] || fail "not one feedback text per submission"
[ "$failures" -eq 0 ] && echo ok
