#!/usr/bin/env bash
# Runs a judge in a fresh working directory and compares what it did with
# what is expected. The numbers of the time and percentage lines vary from
# run to run, so they are compared as "N".
#
#   run_judge.sh JUDGE [expectation...] [-- ARG...]
#     --status N        exit status (default 0)
#     --stdout FILE     standard output, whole
#     --last-line TEXT  the last line of standard output
#     --stderr TEXT     standard error: TEXT and a line feed ('' for nothing)
#     --merged FILE     run with both streams in one file, which ends with FILE
#     --ref-file        tiempo-ref.txt holds the printed time and a line feed
#     --setup CMD       run CMD in the working directory before the judge
set -uo pipefail

judge=$(realpath "$1")
shift
status=0 stdout_file="" last_line="" check_last=0 stderr_text="" check_stderr=0
merged_file="" check_ref=0 setup=""
while [ $# -gt 0 ]; do
    case "$1" in
        --status) status=$2; shift 2 ;;
        --stdout) stdout_file=$(realpath "$2"); shift 2 ;;
        --last-line) last_line=$2; check_last=1; shift 2 ;;
        --stderr) stderr_text=$2; check_stderr=1; shift 2 ;;
        --merged) merged_file=$(realpath "$2"); shift 2 ;;
        --ref-file) check_ref=1; shift ;;
        --setup) setup=$2; shift 2 ;;
        --) shift; break ;;
        *) echo "run_judge.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
[ -z "$setup" ] || eval "$setup"

if [ -n "$merged_file" ]; then
    "$judge" "$@" >out.txt 2>&1 </dev/null
else
    "$judge" "$@" >out.txt 2>err.txt </dev/null
fi
actual_status=$?

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
normalize() { sed -E 's/^(Tiempo = |Porcentaje de sobrecosto de asignarPrev: )-?[0-9]+ /\1N /' "$1"; }

[ "$actual_status" -lt 128 ] || fail "the judge died from signal $((actual_status - 128))"
[ "$actual_status" -eq "$status" ] || fail "exit status $actual_status, expected $status"
if [ -n "$stdout_file" ] && ! diff -u "$stdout_file" <(normalize out.txt); then
    fail "standard output differs"
fi
if [ "$check_last" -eq 1 ]; then
    got=$(tail -n 1 out.txt)
    [ "$got" = "$last_line" ] || fail "last line of standard output is '$got', expected '$last_line'"
fi
if [ "$check_stderr" -eq 1 ]; then
    if [ -z "$stderr_text" ]; then
        [ ! -s err.txt ] || fail "standard error should be empty, holds: $(cat err.txt)"
    elif ! diff -u <(printf '%s\n' "$stderr_text") err.txt; then
        fail "standard error differs"
    fi
fi
if [ -n "$merged_file" ]; then
    lines=$(wc -l <"$merged_file")
    if ! diff -u "$merged_file" <(normalize out.txt | tail -n "$lines"); then
        fail "the merged output does not end as expected"
    fi
fi
if [ "$check_ref" -eq 1 ]; then
    printed=$(sed -nE 's/^Tiempo = (-?[0-9]+) milisegundos$/\1/p' out.txt)
    if ! printf '%s\n' "${printed:-0}" | cmp -s - tiempo-ref.txt; then
        fail "tiempo-ref.txt holds '$(cat tiempo-ref.txt 2>/dev/null)', expected '${printed:-0}'"
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "--- standard output:"; cat out.txt
    [ -f err.txt ] && { echo "--- standard error:"; cat err.txt; }
    exit 1
fi
echo "ok"
