#!/usr/bin/env bash
# The linking profile of asignarprev-extra over RUNS runs each: the correct
# alternatives of the tests, the quadratic solution and solutions that redo
# the linking 2 and 4 times. Prints each one's ratio and growth exponent
# (least to greatest) and the ratio's spread, and the extended checks' run
# time of the project's own solution.
#   bench/profile_spread.sh BUILD_DIR [RUNS]
set -euo pipefail

dir=$(realpath "$1")
runs=${2:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/repeated_solution.sh
source "$root/bench/repeated_solution.sh"

printf '%-16s %-14s %-14s %s\n' solution ratio exponent "ratio spread"
for name in asignar_prev iterative_stack morris returns_last repite_2 repite_4 quadratic; do
    case "$name" in
        asignar_prev) file="$root/linking/asignar_prev.cpp" ;;
        repite_*) file=$(repeated "${name#repite_}" "$work") ;;
        iterative_stack) file="$root/tests/solutions/$name.cpp" ;;
        *) file="$root/tests/solutions/$name.c" ;;
    esac
    checks=$("$dir/asignarprev-build-judge" --extra "$file" "$work/judges")
    : >"$work/figures"
    for _ in $(seq "$runs"); do
        "$checks" >"$work/out"
        ratio=$(sed -nE 's/^Enlazar cuesta ([0-9.]+) veces.*/\1/p' "$work/out")
        exponent=$(sed -nE 's/^Exponente de crecimiento: (-?[0-9.]+)$/\1/p' "$work/out")
        echo "$ratio $exponent" >>"$work/figures"
    done
    ratios=$(cut -d' ' -f1 "$work/figures" | sort -g | sed -n '1p;$p' | paste -sd' ')
    exponents=$(cut -d' ' -f2 "$work/figures" | sort -g | sed -n '1p;$p' | paste -sd' ')
    awk -v name="$name" -v r="$ratios" -v e="$exponents" 'BEGIN {
        split(r, rs, " "); split(e, es, " ")
        printf "%-16s %-14s %-14s %.1f %%\n", name, rs[1] " to " rs[2], es[1] " to " es[2],
            (rs[2] / rs[1] - 1) * 100 }'
done
start=$(date +%s.%N)
"$("$dir/asignarprev-build-judge" --extra "$root/linking/asignar_prev.cpp" "$work/judges")" >/dev/null
awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "extended checks and profile of the own solution: %.2f s\n", e - s }'
