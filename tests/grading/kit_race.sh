#!/usr/bin/env bash
# The fixture folder's grading raced by builds (fixture_grading.sh, into
# OUT): while it ran, builds of a private build folder rewrote their
# archives and header in place and installed a new kit each, as every make
# target's build does. The grading kept the kit it started with (its folder
# was still there when it ended, and was removed by the next build once
# free), gave the verdicts of a quiet grading, and kept nothing wrong: a
# class of five of its files graded again from its cache keeps every
# result, the same.
#   kit_race.sh GRADER OUT
set -uo pipefail
grader=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 711 "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ -f "$out/status" ] || { echo "FAIL: the fixture folder was not graded into $out"; exit 1; }
while IFS= read -r fault; do fail "$fault"; done <"$out/race.txt"
[ "$(cat "$out/status")" = 0 ] || fail "the raced grading ended with status $(cat "$out/status"): $(tail -n 3 "$out/progress.txt")"

# verdicts REPORT: each file's name and verdict, sorted.
verdicts() {
    /usr/bin/python3 -c 'import json, sys
for s in sorted(json.load(open(sys.argv[1]))["submissions"], key=lambda s: s["name"]):
    print(s["name"], s["verdict"])' "$1" | LC_ALL=C sort
}
# expected FILE...: their names and verdicts in a quiet grading, sorted.
expected() {
    for file in "$@"; do grep -F "$file	" "$here/expected_verdicts.tsv" | cut -f1,2 | tr '\t' ' '; done | LC_ALL=C sort
}
every=$(cut -f1,2 "$here/expected_verdicts.tsv" | tr '\t' ' ' | LC_ALL=C sort)
[ "$(verdicts "$out/r.json")" = "$every" ] || fail "raced verdicts: $(verdicts "$out/r.json"), expected $every"

files=(morris.c iterative_stack.cpp does_not_compile.c preorder.c prints_a_few_lines.c)
mkdir "$work/class" "$work/tmp"
for file in "${files[@]}"; do cp "$out/entregas/$file" "$work/class/"; done
TMPDIR="$work/tmp" "$grader" "$work/class" --kit "$out/build/asignarprev-build-judge" -j 4 --ref 20000 \
    --cache "$out/cache" --json "$work/kept.json" >/dev/null 2>"$work/err" ||
    fail "the grading from the cache ended with status $?: $(cat "$work/err")"
[ "$(grep -c '(guardado)' "$work/err")" -eq "${#files[@]}" ] || fail "not every result was kept: $(cat "$work/err")"
[ "$(verdicts "$work/kept.json")" = "$(expected "${files[@]}")" ] ||
    fail "kept verdicts: $(verdicts "$work/kept.json"), expected $(expected "${files[@]}")"
[ "$failures" -eq 0 ] && echo ok
