#!/usr/bin/env bash
# Two judges, two builds of the same solution, run in PAIRS pairs, the order
# within a pair alternating so that the machine's drift acts on both alike.
# With CHECKER, the second runs under that checker (asignarprev-checker), as
# the grader and make judge run it, and may be the first itself: today's
# judge against the same judge checked from outside. One line per pair:
# each judge's printed time, the user CPU time of its whole run (the
# checker's included) and its wall time, in ms, and the load; then the
# medians, the median of the pairs' differences and ratios (second over
# first) and what each run used beyond its printed time. On a machine that
# others load, run it on cores kept quiet for measuring (as docs/security.md
# says its figures were): the checker keeps its run on one core of them.
#   paired_judges.sh FIRST SECOND PAIRS [CHECKER]
set -uo pipefail
first=$(realpath "$1") second=$(realpath "$2") pairs=$3 checker=${4:+$(realpath "$4")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

# Prints the printed time, the user CPU time and the wall time of judge $1
# (under the checker $2 when given), in ms.
measure() {
    if [ -n "${2:-}" ]; then
        /usr/bin/time -f "%U %e" -o time.txt "$2" -- "$1" >out.txt 2>/dev/null 3>/dev/null 4>/dev/null
    else
        /usr/bin/time -f "%U %e" -o time.txt "$1" >out.txt 2>/dev/null
    fi || { echo "FAIL: $1 failed" >&2; exit 1; }
    echo "$(sed -nE 's/^Tiempo = ([0-9]+) milisegundos$/\1/p' out.txt) $(awk '{ printf "%d %d", $1 * 1000, $2 * 1000 }' time.txt)"
}

for i in $(seq "$pairs"); do
    if [ $((i % 2)) -eq 1 ]; then
        a=$(measure "$first") && b=$(measure "$second" "$checker") || exit 1
    else
        b=$(measure "$second" "$checker") && a=$(measure "$first") || exit 1
    fi
    echo "$i $a $b $(cut -d' ' -f1 /proc/loadavg)"
done | tee pairs.txt
/usr/bin/python3 - pairs.txt <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1])]
first, second = [r[1] for r in rows], [r[4] for r in rows]
print(f"median time: first {statistics.median(first):.0f} ms, second {statistics.median(second):.0f} ms; "
      f"median difference {statistics.median(b - a for a, b in zip(first, second)):+.0f} ms, "
      f"median ratio {statistics.median(b / a for a, b in zip(first, second)):.4f}; "
      f"load {min(r[7] for r in rows):.1f} to {max(r[7] for r in rows):.1f}")
print(f"beyond the printed time: first {statistics.median(r[2] - r[1] for r in rows):.0f} ms, "
      f"second {statistics.median(r[5] - r[4] for r in rows):.0f} ms of CPU")
print(f"median wall: first {statistics.median(r[3] for r in rows):.0f} ms, "
      f"second {statistics.median(r[6] for r in rows):.0f} ms; "
      f"median difference {statistics.median(r[6] - r[3] for r in rows):+.0f} ms")
PY
