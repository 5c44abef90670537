#!/usr/bin/env bash
# The grader's verdicts on a busy machine: a folder of COPIES copies each of
# correct solutions that redo the whole linking 1, 2, 4, 8 and 16 times (the
# 8 and 16 times ones are too slow, the others pass) is graded at -j cores
# with 0, 6 and 14 judges of the project's own solution busy beside it,
# GRADINGS times each, by the grader of BUILD_DIR and once per load by the
# one-run-per-submission grader of PLAIN_BUILD_DIR (when given). Prints, per
# grading, the machine's load before it, the wrong verdicts, the overheads of
# each kind of solution, how many were timed again after their first timing
# (a single run's rounds, or the rounds after a first round), of each kind,
# and the wall time.
#   bench/grade_busy.sh BUILD_DIR [PLAIN_BUILD_DIR [COPIES [GRADINGS]]]
set -euo pipefail

dir=$(realpath "$1")
plain=${2:+$(realpath "$2")}
copies=${3:-4}
gradings=${4:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
cores=$(nproc)
work=$(mktemp -d)
# shellcheck source=bench/busy_load.sh
source "$root/bench/busy_load.sh"
# shellcheck source=bench/repeated_solution.sh
source "$root/bench/repeated_solution.sh"
trap 'stop_load; rm -rf "$work"' EXIT

mkdir -p "$work/src" "$work/entregas"
for k in 1 2 4 8 16; do
    file=$(repeated "$k" "$work/src")
    for copy in $(seq "$copies"); do
        mkdir -p "$work/entregas/repite_${k}_$copy"
        cp "$file" "$work/entregas/repite_${k}_$copy/solucion.c"
    done
done
own=$("$dir/asignarprev-build-judge" "$root/linking/asignar_prev.cpp" "$work/judges")

# grade GRADER LABEL LOAD: one grading, and its line of the table.
grade() {
    local grader=$1 label=$2 load=$3 start end
    local before
    before=$(cut -d' ' -f1 /proc/loadavg)
    start=$(date +%s.%N)
    rm -f "$work/r.json"
    if ! "$grader" "$work/entregas" -j "$cores" --cache "" --json "$work/r.json" >/dev/null 2>"$work/err"; then
        echo "| $label | $load | $before | grading failed: $(tail -1 "$work/err") | | | | |"
        return
    fi
    end=$(date +%s.%N)
    PYTHONPATH="$root/bench" /usr/bin/python3 - "$work/r.json" "$label" "$load" "$before" "$start" "$end" <<'PY'
import json, re, sys
from timed_again import timed_again
report = json.load(open(sys.argv[1]))
label, load, before, start, end = sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]), float(sys.argv[6])
expected = {1: "correcta", 2: "correcta", 4: "correcta", 8: "demasiado_lenta", 16: "demasiado_lenta"}
wrong, spans, again = [], {}, {}
for s in report["submissions"]:
    k = int(re.match(r"repite_(\d+)_", s["name"]).group(1))
    if s["verdict"] != expected[k]:
        wrong.append(f'{s["name"]} {s["verdict"]} {s["overhead_pct"]} {s["limit"] or ""} {s["diagnostic"] or ""} '
                     f'(CPU {s["cpu_ms"]} ms, wall {s["wall_ms"]} ms)')
    if s["overhead_pct"] is not None:
        spans.setdefault(k, []).append(s["overhead_pct"])
    if timed_again(s):
        again[k] = again.get(k, 0) + 1
span = " ".join(f"{k}x {min(v)}..{max(v)}" for k, v in sorted(spans.items()))
kinds = " ".join(f"{k}x {n}" for k, n in sorted(again.items()))
print(f"| {label} | {load} | {before} | {len(wrong)} of {len(report['submissions'])} | {span} | "
      f"{sum(again.values())} | {kinds or '-'} | {end - start:.0f} s |")
for w in wrong:
    print(f"|   wrong: {w} | | | | | | | |")
PY
}

echo "| grader | judges busy | load before | wrong verdicts | overheads (%) | timed again | of each kind | wall |"
echo "|---|---|---|---|---|---|---|---|"
for load in 0 6 14; do
    start_load "$load" "$own" "$work"
    for _ in $(seq "$gradings"); do grade "$dir/asignarprev-grade" rounds "$load"; done
    [ -z "$plain" ] || grade "$plain/asignarprev-grade" "single run" "$load"
    stop_load
done
