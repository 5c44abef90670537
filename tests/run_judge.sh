#!/usr/bin/env bash
# Runs a judge in a fresh working directory and compares what it did with
# what is expected. The numbers of the time, percentage and early-stop lines
# vary from run to run, so they are compared as "N". FILES is one file or several
# joined with ':', which stand for their contents one after another.
#
#   run_judge.sh JUDGE [expectation...] [-- ARG...]
#     --status N          exit status (default 0)
#     --stdout FILES      standard output, whole
#     --merged FILES      run with both streams in one file; it holds FILES
#     --last-line TEXT    the last line of standard output
#     --line TEXT         a line of standard output
#     --stderr TEXT       standard error: TEXT and a line feed ('' for nothing)
#     --stderr-has TEXT   standard error contains TEXT
#     --ref-file          tiempo-ref.txt holds the printed time and a line feed
#     --files LIST        what the working directory holds besides the
#                         judge's streams: one "TYPE PATH" line per entry, as
#                         find prints them (f a file, d a directory), sorted
#     --no-files          the working directory holds nothing else
#     --arg-from CMD      the judge's first argument is what CMD prints
#     --setup CMD         run CMD in the working directory before the judge
#     --env VAR=VALUE     run the judge with VAR set
#     --guard GUARD       run the judge under the guard program GUARD
#     --guard-sanitized GUARD  ... under its filter for a sanitized run
#     --checker CHECKER MODE   ... under the checker CHECKER in MODE
#                         (--extendidas or --memoria): the program's own
#                         streams go to own_out.txt and own_err.txt, which
#                         --stderr-has searches too
set -uo pipefail

judge=$(realpath "$1")
shift
status=0 stdout_files="" merged_files="" setup="" arg_from="" check_ref=0 check_files=0 files=""
last_lines=() lines=() stderr_texts=() stderr_has=() envs=() guard=() checked=0
while [ $# -gt 0 ]; do
    case "$1" in
        --status) status=$2; shift 2 ;;
        --stdout) stdout_files=$2; shift 2 ;;
        --merged) merged_files=$2; shift 2 ;;
        --last-line) last_lines+=("$2"); shift 2 ;;
        --line) lines+=("$2"); shift 2 ;;
        --stderr) stderr_texts+=("$2"); shift 2 ;;
        --stderr-has) stderr_has+=("$2"); shift 2 ;;
        --ref-file) check_ref=1; shift ;;
        --files) files=$2; check_files=1; shift 2 ;;
        --no-files) files=""; check_files=1; shift ;;
        --setup) setup=$2; shift 2 ;;
        --env) envs+=("$2"); shift 2 ;;
        --guard) guard=("$2" --); shift 2 ;;
        --guard-sanitized) guard=("$2" --sanitizado --); shift 2 ;;
        --checker) guard=("$2" "$3" --); checked=1; shift 3 ;;
        --arg-from) arg_from=$2; shift 2 ;;
        --) shift; break ;;
        *) echo "run_judge.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

# Prints the contents of the ':'-joined FILES one after another.
joined() {
    local IFS=:
    local file
    for file in $1; do cat "$file" || exit 2; done
}
normalize() {
    sed -E -e 's/^(Tiempo = |Porcentaje de sobrecosto de asignarPrev: )-?[0-9]+ /\1N /' \
        -e 's/^(Benchmark detenido tras los arboles de )[0-9]+ /\1N /' "$1"
}

expected_stdout=$(mktemp) expected_merged=$(mktemp)
[ -z "$stdout_files" ] || joined "$stdout_files" >"$expected_stdout"
[ -z "$merged_files" ] || joined "$merged_files" >"$expected_merged"
work=$(mktemp -d)
trap 'rm -rf "$work" "$expected_stdout" "$expected_merged"' EXIT
cd "$work" || exit 2
[ -z "$setup" ] || eval "$setup"
[ -z "$arg_from" ] || set -- "$(eval "$arg_from")" "$@"

if [ -n "$merged_files" ]; then
    env "${envs[@]}" "${guard[@]}" "$judge" "$@" >"$work/out.txt" 2>&1 </dev/null
elif [ "$checked" -eq 1 ]; then
    env "${envs[@]}" "${guard[@]}" "$judge" "$@" >"$work/out.txt" 2>"$work/err.txt" 3>"$work/own_out.txt" \
        4>"$work/own_err.txt" </dev/null
else
    env "${envs[@]}" "${guard[@]}" "$judge" "$@" >"$work/out.txt" 2>"$work/err.txt" </dev/null
fi
actual_status=$?

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ "$actual_status" -lt 128 ] || [ "$actual_status" -eq "$status" ] ||
    fail "the judge died from signal $((actual_status - 128))"
[ "$actual_status" -eq "$status" ] || fail "exit status $actual_status, expected $status"
if [ -n "$stdout_files" ] && ! diff -u "$expected_stdout" <(normalize out.txt); then
    fail "standard output differs"
fi
if [ -n "$merged_files" ] && ! diff -u "$expected_merged" <(normalize out.txt); then
    fail "the merged output differs"
fi
for line in "${last_lines[@]}"; do
    got=$(tail -n 1 out.txt)
    [ "$got" = "$line" ] || fail "last line of standard output is '$got', expected '$line'"
done
for line in "${lines[@]}"; do
    grep -qxF -- "$line" out.txt || fail "standard output has no line '$line'"
done
for text in "${stderr_texts[@]}"; do
    if [ -z "$text" ]; then
        [ ! -s err.txt ] || fail "standard error should be empty"
    elif ! diff -u <(printf '%s\n' "$text") err.txt; then
        fail "standard error differs"
    fi
done
for text in "${stderr_has[@]}"; do
    grep -qF -- "$text" err.txt $([ "$checked" -eq 0 ] || echo own_err.txt) ||
        fail "standard error does not contain '$text'"
done
if [ "$check_ref" -eq 1 ]; then
    printed=$(sed -nE 's/^Tiempo = (-?[0-9]+) milisegundos$/\1/p' out.txt)
    if ! printf '%s\n' "${printed:-0}" | cmp -s - tiempo-ref.txt; then
        fail "tiempo-ref.txt holds '$(cat tiempo-ref.txt 2>/dev/null)', expected '${printed:-0}'"
    fi
fi
if [ "$check_files" -eq 1 ]; then
    got=$(find . -mindepth 1 ! -name out.txt ! -name err.txt ! -name 'own_*.txt' -printf '%y %P\n' | sort)
    [ "$got" = "$files" ] || fail "the working directory holds '$got', expected '$files'"
fi

if [ "$failures" -ne 0 ]; then
    echo "--- standard output:"; cat out.txt
    [ -f err.txt ] && { echo "--- standard error:"; cat err.txt; }
    [ -s own_err.txt ] && { echo "--- the program's own standard error:"; cat own_err.txt; }
    exit 1
fi
echo "ok"
