#!/usr/bin/env bash
# make judge's verdicts on a busy machine: LOAD judges of the project's own
# solution run in a loop while solutions whose linking is redone k times, and
# the correct alternatives of the tests, are each judged RUNS times with the
# verdict tool of BUILD_DIR. Prints, per solution, how many runs passed and
# the range of the overheads, for the verdict that make judge gives (the
# middle round's two times) and for each side's least time over the rounds,
# the rule before, computed from the same rounds. First it times, on the
# machine as it is, one judge run and one make judge of a correct solution.
#   bench/busy_machine.sh BUILD_DIR [RUNS [LOAD]]
set -euo pipefail

dir=$(realpath "$1")
runs=${2:-10}
load=${3:-14}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
# shellcheck source=bench/busy_load.sh
source "$root/bench/busy_load.sh"
cleanup() {
    stop_load
    rm -rf "$work"
}
trap cleanup EXIT

kit="$dir/asignarprev-build-judge"
own_source="$root/linking/asignar_prev.cpp"
own=$("$kit" "$own_source" "$work/judges")
id=$("$kit" --id)
tool="$dir/asignarprev-judge"

# shellcheck source=bench/repeated_solution.sh
source "$root/bench/repeated_solution.sh"

mkdir -p "$work/ref"
"$tool" ref "$kit" "$own_source" "$work/ref" "$id" >/dev/null

start=$(date +%s.%N)
(cd "$work" && "$own" >/dev/null)
one_run=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { print e - s }')
start=$(date +%s.%N)
"$tool" judge "$kit" "$own_source" "$root/tests/solutions/returns_last.c" "$work/ref" "$id" >/dev/null
one_judge=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { print e - s }')
awk -v run="$one_run" -v judge="$one_judge" 'BEGIN {
    printf "one judge run: %.1f s; make judge of a correct solution: %.1f s (%.2f times)\n",
        run, judge, judge / run }'

start_load "$load" "$own" "$work"
echo "load: $load judges of the project's own solution"

# Prints the overhead of solution time $2 over reference time $1 as the
# judge rounds it.
overhead() { awk -v t="$2" -v r="$1" 'BEGIN { p = (t / r - 1) * 100 + 0.5; printf "%d", p }'; }

printf '%-22s %-8s %-18s %-18s %s\n' solution passed "overheads (%)" "least of each (%)" "passed (least)"
for name in repite_2 repite_4 repite_8 repite_16 iterative_stack morris returns_last; do
    case "$name" in
        repite_*) file=$(repeated "${name#repite_}" "$work") ;;
        iterative_stack) file="$root/tests/solutions/$name.cpp" ;;
        *) file="$root/tests/solutions/$name.c" ;;
    esac
    passed=0 passed_least=0 pcts=() least_pcts=()
    for _ in $(seq "$runs"); do
        "$tool" judge "$kit" "$own_source" "$file" "$work/ref" "$id" >"$work/out" 2>&1 && passed=$((passed + 1)) || true
        pcts+=("$(sed -nE 's/^Porcentaje de sobrecosto de asignarPrev: (-?[0-9]+) %$/\1/p' "$work/out")")
        read -r least_ref least_sol < <(sed -nE 's/^Medicion .*: referencia ([0-9]+) ms, solucion ([0-9]+) ms.*/\1 \2/p' "$work/out" |
            awk 'NR == 1 || $1 < r { r = $1 } NR == 1 || $2 < t { t = $2 } END { print r, t }')
        pct=$(overhead "$least_ref" "$least_sol")
        least_pcts+=("$pct")
        [ "$pct" -gt 80 ] || passed_least=$((passed_least + 1))
        sed -n 's/^Medicion/  &/p' "$work/out" >>"$work/rounds.txt"
    done
    range() { printf '%s\n' "$@" | sort -n | sed -n '1p;$p' | paste -sd' ' | sed 's/ / to /'; }
    printf '%-22s %-8s %-18s %-18s %s\n' "$name" "$passed/$runs" "$(range "${pcts[@]}")" \
        "$(range "${least_pcts[@]}")" "$passed_least/$runs"
done
