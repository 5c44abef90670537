#!/usr/bin/env bash
# Two judges, two builds of the same solution, run in PAIRS pairs, the order
# within a pair alternating so that the machine's drift acts on both alike.
# One line per pair: each judge's printed time and the user CPU time of its
# whole process, in ms, and the load; then the medians, the median of the
# pairs' differences (second minus first) and what each process used beyond
# its printed time (the phases that are not timed).
#   paired_judges.sh FIRST SECOND PAIRS
set -uo pipefail
first=$(realpath "$1") second=$(realpath "$2") pairs=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

# Prints the printed time and the process's user CPU time of judge $1, in ms.
measure() {
    /usr/bin/time -f "%U" -o time.txt "$1" >out.txt 2>/dev/null || { echo "FAIL: $1 failed" >&2; exit 1; }
    echo "$(sed -nE 's/^Tiempo = ([0-9]+) milisegundos$/\1/p' out.txt) $(awk '{ printf "%d", $1 * 1000 }' time.txt)"
}

for i in $(seq "$pairs"); do
    if [ $((i % 2)) -eq 1 ]; then
        a=$(measure "$first") && b=$(measure "$second") || exit 1
    else
        b=$(measure "$second") && a=$(measure "$first") || exit 1
    fi
    echo "$i $a $b $(cut -d' ' -f1 /proc/loadavg)"
done | tee pairs.txt
/usr/bin/python3 - pairs.txt <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1])]
first, second = [r[1] for r in rows], [r[3] for r in rows]
print(f"median time: first {statistics.median(first):.0f} ms, second {statistics.median(second):.0f} ms; "
      f"median difference {statistics.median(b - a for a, b in zip(first, second)):+.0f} ms; "
      f"load {min(r[5] for r in rows):.1f} to {max(r[5] for r in rows):.1f}")
print(f"beyond the printed time: first {statistics.median(r[2] - r[1] for r in rows):.0f} ms, "
      f"second {statistics.median(r[4] - r[3] for r in rows):.0f} ms")
PY
