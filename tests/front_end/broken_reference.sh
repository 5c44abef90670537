#!/usr/bin/env bash
# A reference file of this build that does not hold exactly a positive
# whole number and a line feed is refused with one line that names it.
#   broken_reference.sh TOOL BUILD_JUDGE OWN_SOLUTION
set -uo pipefail
tool=$1 build_judge=$2 own=$3
id=$("$build_judge" --id)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
for text in '' '12abc\n' '0\n' '-40\n' '12' '12\n\n' ' 12\n'; do
    printf "$text" >"$work/tiempo-ref.txt"
    echo "$id" >"$work/tiempo-ref.build"
    "$tool" judge "$build_judge" "$own" "$own" "$work" "$id" >"$work/out" 2>"$work/err"
    status=$?
    expected="El archivo de referencia $work/tiempo-ref.txt no tiene un tiempo valido (un entero positivo y un salto de linea): borrelo o grabelo de nuevo con make ref"
    if [ "$status" -ne 2 ] || [ -s "$work/out" ] || [ "$(cat "$work/err")" != "$expected" ]; then
        echo "FAIL: '$text' gave status $status, out '$(cat "$work/out")', err '$(cat "$work/err")'"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo ok
