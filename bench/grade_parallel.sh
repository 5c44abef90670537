#!/usr/bin/env bash
# Grades 60 submissions (the catalogue repeated) with -j equal to the cores
# and with -j 1, and 200 with -j equal to the cores: prints the wall time
# against the CPU time of every run of the grading (user and system, of all
# its children: compiles, reference, judges, rounds, extended checks) divided
# by the slots (the efficiency), how many submissions were judged in rounds,
# the machine's load before each grading, and whether -j cores and -j 1 gave
# the same verdicts. With "quick", only the gradings at -j cores.
#   bench/grade_parallel.sh BUILD_DIR [quick]
set -euo pipefail

dir=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t files < <(ls "$root"/tests/solutions/*.c "$root"/tests/solutions/*.cpp)
# folder COUNT: COUNT submissions, one per folder as a platform exports them.
folder() {
    local count=$1 i file
    for i in $(seq 0 $((count - 1))); do
        file=${files[i % ${#files[@]}]}
        mkdir -p "$work/entregas$count/copia$((i / ${#files[@]}))_$(basename "${file%.*}")"
        cp "$file" "$work/entregas$count/copia$((i / ${#files[@]}))_$(basename "${file%.*}")/"
    done
}

# grade COUNT JOBS: one grading afresh, and its line.
grade() {
    local count=$1 jobs=$2
    /usr/bin/python3 - "$dir/asignarprev-grade" "$work/entregas$count" "$jobs" "$cores" \
        "$work/j$count-$jobs.json" <<'PY'
import json, os, resource, subprocess, sys, time
grader, folder, jobs, cores, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
load = os.getloadavg()[0]
before = resource.getrusage(resource.RUSAGE_CHILDREN)
start = time.monotonic()
subprocess.run([grader, folder, "-j", str(jobs), "--cache", "", "--json", out],
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
wall = time.monotonic() - start
after = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
report = json.load(open(out))
rounds = sum(1 for s in report["submissions"] if s.get("rounds"))
ideal = cpu / min(cores, jobs)
print(f"| {len(report['submissions'])} | {jobs} | {load:.1f} | {wall:.1f} s | {cpu:.1f} s | {ideal:.1f} s | "
      f"{ideal / wall:.2f} | {rounds} | {report['reference_ms']} ms |")
PY
}

folder 60
folder 200
echo "| submissions | -j | load before | wall | CPU of all runs | CPU / slots | efficiency | in rounds | reference |"
echo "|---|---|---|---|---|---|---|---|---|"
grade 60 "$cores"
grade 200 "$cores"
[ "${2:-}" != quick ] || exit 0
grade 60 1
/usr/bin/python3 - "$work/j60-$cores.json" "$work/j60-1.json" <<'PY'
import json, sys
a, b = ({s["name"]: s["verdict"] for s in json.load(open(p))["submissions"]} for p in sys.argv[1:])
print("verdicts of the 60 at -j cores and -j 1:", "identical" if a == b else "DIFFERENT")
for name in sorted(a):
    if a[name] != b.get(name):
        print(f"  {name}: {a[name]} / {b.get(name)}")
PY
