#!/usr/bin/env bash
# A too-slow submission is judged again in rounds side by side with the
# project's own solution, and its report says so; a run that met its time
# limit is kept as it is done, so a grading interrupted after it resumes
# without judging it again.
#   rounds_and_resume.sh GRADER
set -uo pipefail
grader=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The quadratic solution's probe sends it to rounds at once, without a single
# run. Against a given reference of 1 s its first round's judged run stops
# itself short of deciding, before the reference beside it ends; a later one,
# against twice that reference, is cut once past the threshold over it.
mkdir "$work/lenta"
cp "$here/../solutions/quadratic.c" "$work/lenta/"
"$grader" "$work/lenta" --ref 1000 -j 4 --cache "" --json "$work/lenta.json" >"$work/table" 2>/dev/null ||
    fail "grading the slow one failed"
/usr/bin/python3 - "$work/lenta.json" <<'PY' || fail "the report of the rounds: $(cat "$work/lenta.json")"
import json, sys
s = json.load(open(sys.argv[1]))["submissions"][0]
assert s["verdict"] == "demasiado_lenta", s["verdict"]
assert s["rounds"] and all(r["reference_ms"] > 0 and r["time_ms"] > 0 for r in s["rounds"]), s["rounds"]
assert s["stopped_early"] and s["first_overhead_pct"] is None, s
assert 2 <= len(s["rounds"]) <= 5 and s["rounds"][-1]["time_ms"] > 1.8 * s["rounds"][-1]["reference_ms"], s["rounds"]
assert s["verdict_reference_ms"] == min(r["reference_ms"] for r in s["rounds"]), s
PY
grep -qE '^quadratic.c +demasiado_lenta +>= -?[0-9]+ %' "$work/table" || fail "no lower bound in: $(cat "$work/table")"

# Two loops that meet a CPU limit of 1 s, one at a time: interrupted once the
# first is kept, the next grading keeps it and judges the other.
mkdir "$work/bucles"
cp "$here/entregas/loops_forever.c" "$work/bucles/"
{ cat "$here/entregas/loops_forever.c"; echo "/* otra */"; } >"$work/bucles/loops_again.c"
options=(--ref 20000 -j 1 --limite-tiempo 1 --cache "$work/cache")
"$grader" "$work/bucles" "${options[@]}" >/dev/null 2>&1 </dev/null &
pid=$!
# On a loaded machine the first result may take a while: up to two minutes.
for _ in $(seq 2400); do
    [ -z "$(ls -A "$work/cache" 2>/dev/null)" ] || break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
kill -INT "$pid"
wait "$pid"
[ "$(find "$work/cache" -name "*.json" | wc -l)" -eq 1 ] || fail "kept when interrupted: $(ls "$work/cache")"
"$grader" "$work/bucles" "${options[@]}" --json "$work/bucles.json" >/dev/null 2>"$work/progress" || fail "the resumed grading failed"
[ "$(grep -c '(guardado)' "$work/progress")" -eq 1 ] || fail "not resumed: $(cat "$work/progress")"
grep -qE '^\[[12]/2\] loops_(forever|again).c: limite_excedido \(guardado\): juzgada el ' "$work/progress" ||
    fail "the limited run was not kept: $(cat "$work/progress")"
[ "$(grep -c '"limit": "tiempo_cpu"' "$work/bucles.json")" -eq 2 ] || fail "limits: $(cat "$work/bucles.json")"
[ "$failures" -eq 0 ] && echo ok
