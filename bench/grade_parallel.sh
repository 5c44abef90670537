#!/usr/bin/env bash
# Grades 60 submissions (the catalogue repeated) with -j equal to the cores
# and with -j 1: prints the wall time against the sum of the judge runs' CPU
# time divided by the cores (the efficiency; the runs that measure the
# reference count too, each taken as the reference time), and whether both
# gave the same verdicts. Also prints, for the correct runs, how far the time that the judge
# printed lies from the CPU time that the grader measured.
#   bench/grade_parallel.sh BUILD_DIR
set -euo pipefail

dir=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t files < <(ls "$root"/tests/solutions/*.c "$root"/tests/solutions/*.cpp)
count=0
while [ "$count" -lt 60 ]; do
    for file in "${files[@]}"; do
        [ "$count" -lt 60 ] || break
        mkdir -p "$work/entregas/copia$((count / ${#files[@]}))"
        cp "$file" "$work/entregas/copia$((count / ${#files[@]}))/"
        count=$((count + 1))
    done
done
# One submission per folder, as a platform exports them.
(cd "$work/entregas" && for file in copia*/*; do
    mkdir -p "${file%.*}" && mv "$file" "${file%.*}/"
done)

grade() {
    local jobs=$1
    local start end
    start=$(date +%s.%N)
    "$dir/asignarprev-grade" "$work/entregas" -j "$jobs" --cache "" --json "$work/j$jobs.json" >/dev/null 2>&1
    end=$(date +%s.%N)
    /usr/bin/python3 - "$work/j$jobs.json" "$start" "$end" "$cores" "$jobs" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
start, end, cores, jobs = float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
reference_runs = max(3, jobs) * report["reference_ms"] / 1000
cpu = sum(s["cpu_ms"] or 0 for s in report["submissions"]) / 1000 + reference_runs
wall = end - start
ideal = cpu / min(cores, jobs)
print(f"-j {jobs}: wall {wall:.1f} s, judges' CPU {cpu:.1f} s (reference runs {reference_runs:.1f} s), "
      f"CPU / cores {ideal:.1f} s, efficiency {ideal / wall:.2f}, reference {report['reference_ms']} ms")
gaps = [s["cpu_ms"] - s["time_ms"] for s in report["submissions"] if s["verdict"] == "correcta"]
if gaps:
    print(f"  correct runs: CPU measured minus time printed {min(gaps)} to {max(gaps)} ms "
          f"over {len(gaps)} runs")
PY
}
grade "$cores"
grade 1
/usr/bin/python3 - "$work/j$cores.json" "$work/j1.json" <<'PY'
import json, sys
a, b = ({s["name"]: s["verdict"] for s in json.load(open(p))["submissions"]} for p in sys.argv[1:])
same = a == b
print("verdicts at -j cores and -j 1:", "identical" if same else "DIFFERENT")
if not same:
    for name in sorted(a):
        if a[name] != b.get(name):
            print(f"  {name}: {a[name]} / {b.get(name)}")
PY
