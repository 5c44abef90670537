#!/usr/bin/env bash
# Records a reference with the judge OWN, then judges the correct but
# quadratic solution of the judge SLOW against it: the benchmark must stop
# early and fail the run within about twice the reference time.
#   early_verdict.sh OWN SLOW
set -uo pipefail

own=$(realpath "$1")
slow=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

"$own" ref >/dev/null 2>&1 || { echo "FAIL: the reference run failed"; exit 1; }
ref=$(cat tiempo-ref.txt)
timeout 600 "$slow" "$ref" >out.txt 2>&1
status=$?

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
[ "$(tail -n 1 out.txt)" = "Lo siento: su solucion es demasiado lenta" ] ||
    fail "the run does not end as too slow"
grep -qE '^Benchmark detenido tras los arboles de [0-9]+ nodos: ' out.txt ||
    fail "the benchmark does not say that it stopped"
grep -qxF "Tiempo de referencia = $ref milisegundos" out.txt || fail "no reference line"
time_ms=$(sed -nE 's/^Tiempo = ([0-9]+) milisegundos$/\1/p' out.txt)
[ -n "$time_ms" ] && [ "$time_ms" -le $((2 * ref)) ] ||
    fail "stopped after ${time_ms:-?} ms, more than twice the reference of $ref ms"

if [ "$failures" -ne 0 ]; then
    cat out.txt
    exit 1
fi
echo "ok: reference $ref ms, stopped after $time_ms ms"
