#!/usr/bin/env bash
# Three shards graded as separate processes through GNU parallel merge into
# the verdicts of one run over the same folder; merging reports of different
# judge builds is refused with one line.
#   shards.sh GRADER
set -uo pipefail
grader=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/entregas"
for file in preorder.c postorder.c no_prev.c pv_not_updated.c label_changed.c child_detached.c \
    morris.c exits_early.c circular.c depth_limited.c; do
    cp "$here/../solutions/$file" "$work/entregas/"
done
grade() { "$grader" "$work/entregas" --ref 20000 -j 2 --cache "" "$@" >/dev/null 2>&1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
grade --json "$work/whole.json" || fail "the whole run failed"
export -f grade
export grader work
parallel --halt now,fail=1 grade --shard {}/3 --json "$work/part{}.json" ::: 1 2 3 ||
    fail "a shard failed"
"$grader" merge "$work"/part{1,2,3}.json --json "$work/merged.json" >/dev/null || fail "merge failed"
verdicts() { /usr/bin/python3 -c '
import json, sys
for s in json.load(open(sys.argv[1]))["submissions"]:
    print(s["name"], s["verdict"], s["case"], s["reference_ms"])' "$1"; }
[ "$(verdicts "$work/merged.json")" = "$(verdicts "$work/whole.json")" ] ||
    fail "merged: $(verdicts "$work/merged.json") whole: $(verdicts "$work/whole.json")"
for i in 1 2 3; do
    [ "$(verdicts "$work/part$i.json" | wc -l)" -gt 0 ] || fail "shard $i is empty"
done

sed 's/"judge_build": "[0-9a-f]*"/"judge_build": "otra"/' "$work/part2.json" >"$work/other.json"
"$grader" merge "$work/part1.json" "$work/other.json" --json "$work/bad.json" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "merging two builds gave status $status"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "compilaciones distintas del juez" "$work/err" ||
    fail "merging two builds said: $(cat "$work/err")"
[ ! -e "$work/bad.json" ] || fail "a refused merge wrote its report"
[ "$failures" -eq 0 ] && echo ok
