#!/usr/bin/env bash
# A folder that is missing, unreadable or holds no submission: one line on
# standard error and status 2, before anything is built.
#   bad_folder.sh GRADER
set -uo pipefail
grader=$1
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
mkdir "$work/vacia" "$work/cerrada"
echo "nada" >"$work/vacia/leeme.txt"
chmod 000 "$work/cerrada"

failures=0
for folder in "$work/no-existe" "$work/vacia" "$work/cerrada"; do
    "$grader" "$folder" --cache "" >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 2 ] || [ -s "$work/out" ] || [ "$(wc -l <"$work/err")" -ne 1 ]; then
        echo "FAIL: $folder gave status $status, out '$(cat "$work/out")', err '$(cat "$work/err")'"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo ok
