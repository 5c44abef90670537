#!/usr/bin/env bash
# make judge's verdict on the files of one group of judge_classes.txt, each
# judged against the reference recorded in DIR: each ends with its class's
# status and one line naming it, never with status 0 or the final line, but
# where the row says that it passes; make extra's on forged runs; files that
# replace the judge's main or one of its functions do not link. With the
# group "ref", records that reference in a fresh DIR, for the groups to
# share.
#   judge_classes.sh TOOL BUILD_JUDGE OWN_SOLUTION TESTS_DIR DIR GROUP|ref
set -uo pipefail
tool=$1 build_judge=$2 own=$3 tests=$4 dir=$5 group=$6
id=$("$build_judge" --id)
if [ "$group" = ref ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    "$tool" ref "$build_judge" "$own" "$dir" "$id" >/dev/null || { echo "FAIL: no reference"; exit 1; }
    echo ok
    exit 0
fi
[ -s "$dir/tiempo-ref.txt" ] || { echo "FAIL: no reference recorded in $dir"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rows=0
while IFS='|' read -r row_group command file limit status patterns; do
    [ "$row_group" = "$group" ] || continue
    rows=$((rows + 1))
    options=()
    [ "$limit" = - ] || options=(--limite-tiempo "$limit")
    case "$command" in
        judge) "$tool" judge "$build_judge" "$own" "$tests/$file" "$dir" "$id" "${options[@]}" >"$work/out" 2>"$work/err" ;;
        extra) "$tool" extra "$build_judge" "$tests/$file" "$dir" "$id" --semilla 31337 >"$work/out" 2>"$work/err" ;;
        link) "$tool" judge "$build_judge" "$own" "$tests/$file" "$dir" "$id" >/dev/null 2>"$work/err" ;;
        *) fail "$file: no command $command" ;;
    esac
    got=$?
    if [ "$command" = link ]; then
        [ "$got" -ne 0 ] || fail "$file linked"
        grep -qF "$patterns" "$work/err" || fail "$file: no '$patterns' in: $(cat "$work/err")"
        continue
    fi
    [ "$got" -eq "$status" ] || fail "$file: status $got, expected $status: $(cat "$work/err")"
    if [ -n "$patterns" ]; then
        IFS='&' read -ra each <<<"$patterns"
        for pattern in "${each[@]}"; do
            grep -qxE "$pattern" "$work/err" || fail "$file: no line '$pattern' in: $(cat "$work/err")"
        done
    fi
    if [ "$command" = judge ] && [ "$status" -eq 0 ]; then
        grep -q '^Felicitaciones' "$work/out" || fail "$file: no final line"
    elif [ "$command" = judge ]; then
        ! grep -q '^Felicitaciones' "$work/out" || fail "$file: the final line was printed"
    fi
done < <(grep -v '^#' "$(dirname "$0")/judge_classes.txt")
[ "$rows" -gt 0 ] || fail "no row of group $group"
if [ "$group" = extra ]; then
    ! pgrep -f "asignarprev-extra --semilla 31337" >/dev/null || fail "make extra left: $(pgrep -af "semilla 31337")"
fi
[ "$failures" -eq 0 ] && echo ok
