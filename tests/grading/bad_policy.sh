#!/usr/bin/env bash
# A policy file that is missing or wrong stops grade and merge before
# anything runs: status 2 and one line that names the file.
#   bad_policy.sh GRADER
set -uo pipefail
grader=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'veredictos:\n  correta: 7\n' >"$work/puntos.yaml"
printf '{"reference_ms": null, "jobs": 1, "judge_build": "b", "submissions": []}\n' >"$work/r.json"

failures=0
check() {  # POLICY COMMAND...
    local policy=$1
    shift
    "$@" --puntos "$policy" >"$work/out" 2>"$work/err"
    local status=$?
    if [ "$status" -ne 2 ] || [ -s "$work/out" ] || [ "$(wc -l <"$work/err")" -ne 1 ] ||
        ! grep -qF "$policy: " "$work/err"; then
        echo "FAIL: $* --puntos $policy gave status $status, out '$(cat "$work/out")', err '$(cat "$work/err")'"
        failures=$((failures + 1))
    fi
}
for policy in "$work/puntos.yaml" "$work/no-existe.yaml" "$work"; do
    check "$policy" "$grader" "$here/entregas" --cache ""
    check "$policy" "$grader" merge "$work/r.json"
done
[ "$failures" -eq 0 ] && echo ok
