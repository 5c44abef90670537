#!/usr/bin/env bash
# A second grading of an unchanged folder judges nothing again and gives the
# same report; a changed file is judged again, and --de-nuevo judges all.
# The folder and the cache are given as relative paths.
#   regrade.sh GRADER
set -uo pipefail
grader=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/entregas"
cp "$here/../solutions/preorder.c" "$here/../solutions/no_prev.c" "$work/entregas/"
# Relative paths, as people type them.
cd "$work" || exit 2
grade() { "$grader" entregas --ref 20000 -j 2 --cache cache "$@" 2>"$work/progress" >/dev/null; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
grade --json "$work/first.json" || fail "the first grading failed"
[ "$(grep -c '(guardado)' "$work/progress")" -eq 0 ] || fail "the first grading kept results"
grade --json "$work/second.json" || fail "the second grading failed"
[ "$(grep -c '(guardado)' "$work/progress")" -eq 2 ] || fail "judged again: $(cat "$work/progress")"
# The same report but for when it was graded.
cmp -s <(grep -v '"graded_at"' "$work/first.json") <(grep -v '"graded_at"' "$work/second.json") ||
    fail "the kept results differ"

cp "$here/../solutions/postorder.c" "$work/entregas/preorder.c"
grade --json "$work/third.json" || fail "the third grading failed"
grep -qxE '\[1/2\] no_prev.c: incorrecta \(guardado\): juzgada el [0-9-]+T[0-9:]+Z contra una referencia de 20000 ms' \
    "$work/progress" || fail "no_prev.c was judged again, or its line does not say when: $(cat "$work/progress")"
grep -qxF '[2/2] preorder.c: incorrecta' "$work/progress" || fail "the changed file was not judged"
grep -q '"case": "Caso abb de un nodo x=1 con subarbol derecho x=2"' "$work/third.json" ||
    fail "the changed file kept its old case"
grade --de-nuevo || fail "--de-nuevo failed"
[ "$(grep -c '(guardado)' "$work/progress")" -eq 0 ] || fail "--de-nuevo kept results"
[ "$failures" -eq 0 ] && echo ok
