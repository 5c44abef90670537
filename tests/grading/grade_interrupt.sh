#!/usr/bin/env bash
# A grading interrupted by SIGTERM while its judges run ends with status
# 143 and leaves no process and no temporary folder behind.
#   grade_interrupt.sh GRADER
set -uo pipefail
grader=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=fixture_copy.sh
source "$here/fixture_copy.sh"

TMPDIR="$work/tmp" "$grader" "$work/entregas" --cache "" --ref 5000 >/dev/null 2>&1 </dev/null &
pid=$!
# Once judges are running: their private folders appear, after the compiles,
# which a loaded machine may stretch to minutes.
for _ in $(seq 1200); do
    ls "$work/tmp"/*/run.* >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -TERM "$pid"
wait "$pid"
status=$?

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$status" -eq 143 ] || fail "status $status, expected 143"
[ -z "$(ls -A "$work/tmp")" ] || fail "left behind: $(ls -A "$work/tmp")"
! pgrep -f "$work" >/dev/null || fail "processes left: $(pgrep -af "$work")"
[ "$failures" -eq 0 ] && echo ok
