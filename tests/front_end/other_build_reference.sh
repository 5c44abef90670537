#!/usr/bin/env bash
# A reference measured by another build, such as the sanitized one (whose
# times are many times longer), is never compared with: make judge measures
# the reference of this build first.
#   other_build_reference.sh TOOL BUILD_JUDGE OWN_SOLUTION WRONG_SOLUTION
set -uo pipefail
tool=$1 build_judge=$2 own=$3 wrong=$4
id=$("$build_judge" --id)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; cat "$work/out" "$work/err"; exit 1; }
echo 60000 >"$work/tiempo-ref.txt"
echo "sanitize" >"$work/tiempo-ref.build"
"$tool" judge "$build_judge" "$own" "$wrong" "$work" "$id" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "status $status, expected the wrong solution's 1"
grep -qxF "Midiendo la referencia de esta compilacion en $work/tiempo-ref.txt" "$work/out" ||
    fail "the reference was not measured again"
[ "$(cat "$work/tiempo-ref.build")" = "$id" ] || fail "the reference does not name this build"
grep -qxE '[1-9][0-9]*' "$work/tiempo-ref.txt" && [ "$(cat "$work/tiempo-ref.txt")" != 60000 ] ||
    fail "tiempo-ref.txt holds '$(cat "$work/tiempo-ref.txt")'"
[ "$(cat "$work/err")" = "No son el mismo arbol.  Etiquetas son 1 2" ] || fail "wrong diagnostic"
echo ok
