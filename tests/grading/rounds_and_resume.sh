#!/usr/bin/env bash
# A too-slow submission is judged again in rounds together with the
# project's own solution, and its report says so; a run that met its time
# limit is kept as it is done, so a grading interrupted after it resumes
# without judging it again; a correct one is kept with its extended checks
# and memory check as soon as its verdict is taken, before the other
# submissions' first runs, and an interrupted grading keeps it. PART is one
# of the three, each graded apart so that they run side by side.
#   rounds_and_resume.sh GRADER rounds|limited|correct
set -uo pipefail
grader=$1 part=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# interrupt_once_kept PID CACHE: SIGINT to the grading PID once CACHE holds a
# result, and waits for it. On a loaded machine the first result may take a
# while: up to two minutes.
interrupt_once_kept() {
    for _ in $(seq 2400); do
        [ -z "$(ls -A "$2" 2>/dev/null)" ] || break
        kill -0 "$1" 2>/dev/null || break
        sleep 0.05
    done
    kill -INT "$1"
    wait "$1"
}

# The quadratic solution's probe sends it to rounds at once, without a single
# run. Against a given reference of 1 s its first round's judged run stops
# itself short of deciding, before the reference beside it ends; a later one,
# against twice that reference, is cut once past the threshold over it.
rounds() {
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
# The verdict takes one round's own two times.
assert any(r["reference_ms"] == s["verdict_reference_ms"] and r["time_ms"] == s["time_ms"] for r in s["rounds"]), s
PY
    grep -qE '^quadratic.c +demasiado_lenta +>= -?[0-9]+ %' "$work/table" || fail "no lower bound in: $(cat "$work/table")"
}

# Two loops that meet a CPU limit of 1 s, one at a time: interrupted once the
# first is kept, the next grading keeps it and judges the other.
limited() {
    mkdir "$work/bucles"
    cp "$here/entregas/loops_forever.c" "$work/bucles/"
    { cat "$here/entregas/loops_forever.c"; echo "/* otra */"; } >"$work/bucles/loops_again.c"
    options=(--ref 20000 -j 1 --limite-tiempo 1 --cache "$work/cache")
    "$grader" "$work/bucles" "${options[@]}" >/dev/null 2>&1 </dev/null &
    interrupt_once_kept $! "$work/cache"
    [ "$(find "$work/cache" -name "*.json" | wc -l)" -eq 1 ] || fail "kept when interrupted: $(ls "$work/cache")"
    "$grader" "$work/bucles" "${options[@]}" --json "$work/bucles.json" >/dev/null 2>"$work/progress" || fail "the resumed grading failed"
    [ "$(grep -c '(guardado)' "$work/progress")" -eq 1 ] || fail "not resumed: $(cat "$work/progress")"
    grep -qE '^\[[12]/2\] loops_(forever|again).c: limite_excedido \(guardado\): juzgada el ' "$work/progress" ||
        fail "the limited run was not kept: $(cat "$work/progress")"
    [ "$(grep -c '"limit": "tiempo_cpu"' "$work/bucles.json")" -eq 2 ] || fail "limits: $(cat "$work/bucles.json")"
}

# Two copies of a correct one, one at a time: the first kept once its first
# run and checks ended, the other's first run still to come.
correct() {
    mkdir "$work/correctas"
    for i in 1 2; do
        { cat "$here/entregas/morris.c"; echo "/* copia $i */"; } >"$work/correctas/morris$i.c"
    done
    options=(--ref 5000 -j 1 --cache "$work/cache-correctas")
    "$grader" "$work/correctas" "${options[@]}" >/dev/null 2>"$work/interrupted" </dev/null &
    interrupt_once_kept $! "$work/cache-correctas"
    kept=$(find "$work/cache-correctas" -name "*.json" | wc -l)
    [ "$kept" -eq 1 ] || fail "correct ones kept when interrupted: $kept of 2"
    grep -qE '^\[1/2\] morris[12].c: correcta$' "$work/interrupted" ||
        fail "the first kept is not correct: $(cat "$work/interrupted")"
    "$grader" "$work/correctas" "${options[@]}" --json "$work/correctas.json" >/dev/null 2>"$work/progress" ||
        fail "the resumed grading of the correct ones failed"
    [ "$(grep -c '(guardado)' "$work/progress")" -eq "$kept" ] || fail "not resumed: $(cat "$work/progress")"
    /usr/bin/python3 - "$work/correctas.json" <<'PY' || fail "the resumed report: $(cat "$work/correctas.json")"
import json, sys
for s in json.load(open(sys.argv[1]))["submissions"]:
    assert s["verdict"] == "correcta" and s["extra_verdict"] == "correcta", s
PY
}

case "$part" in
    rounds | limited | correct) "$part" ;;
    *) fail "no part $part" ;;
esac
[ "$failures" -eq 0 ] && echo ok
