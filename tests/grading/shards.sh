#!/usr/bin/env bash
# Three shards graded as separate processes through GNU parallel merge into
# the verdicts of one run over the same folder, and into its similarity
# (every pair, fragment and document), and their progress lines name their
# share; merge refuses, with one line and status 2, reports of
# different judge builds, a missing share unless --parcial (whose report says
# it is partial) and a share of another folder.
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
grade() {
    "$grader" "$work/entregas" --ref 20000 -j 2 --cache "" --similitud --similitud-umbral 1 "$@" >/dev/null \
        2>>"$work/log"
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
grade --json "$work/whole.json" || fail "the whole run failed"
export -f grade
export grader work
parallel --halt now,fail=1 grade --shard {}/3 --json "$work/part{}.json" ::: 1 2 3 ||
    fail "a shard failed"
"$grader" merge "$work"/part{1,2,3}.json --json "$work/merged.json" --html "$work/merged.html" >"$work/merge.out" ||
    fail "merge failed"
grep -q '^Similitud: [0-9]* pares con 1 % o más' "$work/merge.out" || fail "the merge's table lacks the similarity line"
grep -q '<section id="similitud"' "$work/merged.html" || fail "the merged page lacks the similarity section"
verdicts() { /usr/bin/python3 -c '
import json, sys
for s in json.load(open(sys.argv[1]))["submissions"]:
    print(s["name"], s["verdict"], s["case"], s["reference_ms"])' "$1"; }
[ "$(verdicts "$work/merged.json")" = "$(verdicts "$work/whole.json")" ] ||
    fail "merged: $(verdicts "$work/merged.json") whole: $(verdicts "$work/whole.json")"
/usr/bin/python3 - "$work/merged.json" "$work/whole.json" <<'PY' || fail "the merged similarity is not the whole run's"
import json, sys
merged, whole = (json.load(open(path))["similarity"] for path in sys.argv[1:])
assert whole["pairs"] and len(whole["documents"]) == 10, whole["pairs"]
assert merged == whole, [p["a"] + " " + p["b"] for p in merged["pairs"]]
PY
for i in 1 2 3; do
    [ "$(verdicts "$work/part$i.json" | wc -l)" -gt 0 ] || fail "shard $i is empty"
    grep -q "^\[parte $i/3\] \[[0-9]*/[0-9]*\] " "$work/log" || fail "no progress line names share $i/3"
done

# refused WHAT WORDS REPORT...: merge refuses with status 2 and one line holding WORDS.
refused() {
    local what=$1 words=$2
    shift 2
    "$grader" merge "$@" --json "$work/bad.json" >"$work/out" 2>"$work/err"
    local status=$?
    [ "$status" -eq 2 ] || fail "$what: status $status"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -qF "$words" "$work/err" || fail "$what said: $(cat "$work/err")"
    [ ! -e "$work/bad.json" ] || fail "$what: a refused merge wrote its report"
}
refused "a missing share" "faltan las partes 2/3" "$work/part1.json" "$work/part3.json"
refused "a report that is not there" "No existe el informe $work/nowhere/part2.json" "$work/part1.json" \
    "$work/nowhere/part2.json" "$work/part3.json"
"$grader" merge --parcial "$work/part1.json" "$work/part3.json" --json "$work/partial.json" >"$work/out" ||
    fail "merge --parcial failed"
grep -q "^Informe parcial: faltan las partes 2/3$" "$work/out" || fail "the partial table said: $(cat "$work/out")"
grep -q '"partial": true' "$work/partial.json" || fail "the partial report does not say so"
touch "$work/entregas/otra.c"
grade --shard 2/3 --json "$work/other.json" || fail "the shard of another folder failed"
refused "a share of another folder" "carpetas de entregas distintas" "$work/part1.json" "$work/other.json" \
    "$work/part3.json"

sed 's/"judge_build": "[0-9a-f-]*"/"judge_build": "otra"/' "$work/part2.json" >"$work/other.json"
refused "two builds" "compilaciones distintas del juez" "$work/part1.json" "$work/other.json" "$work/part3.json"
[ "$failures" -eq 0 ] && echo ok
