#!/usr/bin/env bash
# The extended checks' profile as the checker takes it, from the kernel's
# clock of the program's process: each program's growth exponent within
# its bounds.
#   profile_figures.sh CHECKER [PROGRAM LOW HIGH]...
set -uo pipefail
checker=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
while [ $# -ge 3 ]; do
    program=$1 low=$2 high=$3
    shift 3
    "$checker" --extendidas -- "$program" --semilla 42 >"$work/out" 2>"$work/err" 3>/dev/null 4>"$work/own_err"
    status=$?
    growth=$(sed -nE 's/^Exponente de crecimiento: ([0-9.]+)$/\1/p' "$work/out")
    if [ "$status" -ne 0 ] || [ -z "$growth" ] ||
        ! awk -v g="$growth" -v lo="$low" -v hi="$high" 'BEGIN { exit !(g >= lo && g <= hi) }'; then
        echo "FAIL: $program: status $status, exponent '$growth', expected $low to $high"
        cat "$work/out" "$work/err" "$work/own_err"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo ok
