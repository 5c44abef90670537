#!/usr/bin/env bash
# A grading raced by builds: while it runs, builds of a private build folder
# rewrite their archives and header in place and install a new kit each, as
# every make target's build does. The grading keeps the kit it started with
# (its folder is still there when it ends, and is removed by the next build
# once free), gives the verdicts of a quiet grading, and keeps nothing wrong:
# graded again from its cache, every result is the same.
#   kit_race.sh GRADER BUILD_JUDGE INSTALL_KIT
set -uo pipefail
grader=$1 build_judge=$2 install_kit=$3
# shellcheck source=fixture_copy.sh
source "$(dirname "$0")/fixture_copy.sh"
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The build's own outputs, copied from the test build's kit, in the build
# folder's layout: what the kit's script would read if nothing installed it.
kit=$(dirname "$(readlink -f "$build_judge")")
mkdir -p "$work/build" "$work/class"
cp -r "$kit" "$work/out"
install() {
    "$install_kit" "$work/build" "$work/out/asignarprev-build-judge" "$work/out/include/asignar_prev.h" \
        "$work/out/archives/"*.a
}
install || fail "the first install failed"
files=(morris.c iterative_stack.cpp does_not_compile.c preorder.c prints_a_few_lines.c)
for file in "${files[@]}"; do cp "$work/entregas/$file" "$work/class/"; done

grade() {
    TMPDIR="$work/tmp" "$grader" "$work/class" --kit "$work/build/asignarprev-build-judge" -j 4 --ref 20000 \
        --cache "$work/cache" --json "$1" >/dev/null 2>"$work/err"
}
grade "$work/raced.json" &
grading=$!
# Builds start once the grading holds a kit folder open (and locked).
held=
for _ in $(seq 300); do
    held=$(find /proc/[0-9]*/fd -lname "$work/build/kits/*" -printf '%l\n' 2>/dev/null | head -n 1)
    [ -n "$held" ] && break
    sleep 0.1
done
[ -n "$held" ] || fail "the grading holds no kit folder"
# Whether a process holds a kit folder that a build moved away or removed.
held_gone() {
    find /proc/[0-9]*/fd -lname "$work/build/kits/*" -printf '%l\n' 2>/dev/null | grep -qE '/\.old\.|\(deleted\)$'
}
# A build rewrites its archives in place, truncated for a while, then with
# new bytes of the header, and installs the kit that came out.
builds=0
while kill -0 "$grading" 2>/dev/null && [ "$builds" -lt 6 ]; do
    builds=$((builds + 1))
    for archive in "$work/out/archives/"*.a; do
        cp "$archive" "$work/saved.a"
        : >"$archive"
        sleep 0.05
        cp "$work/saved.a" "$archive"
    done
    echo "/* build $builds */" >>"$work/out/include/asignar_prev.h"
    install || fail "install $builds failed"
    held_gone && fail "build $builds moved or removed a kit that the grading holds"
done
wait "$grading" || fail "the raced grading ended with status $?: $(cat "$work/err")"
[ "$builds" -ge 2 ] || fail "only $builds builds ran beside the grading"
install
[ "$(ls "$work/build/kits")" = "$(basename "$(dirname "$(readlink -f "$work/build/asignarprev-build-judge")")")" ] ||
    fail "old kits were left once free: $(ls "$work/build/kits")"

# verdicts REPORT: each file's name and verdict, sorted.
verdicts() {
    /usr/bin/python3 -c 'import json, sys
for s in sorted(json.load(open(sys.argv[1]))["submissions"], key=lambda s: s["name"]):
    print(s["name"], s["verdict"])' "$1"
}
expected=$(for file in "${files[@]}"; do grep -F "$file	" "$here/expected_verdicts.tsv" | cut -f1,2 | tr '\t' ' '; done |
    LC_ALL=C sort)
[ "$(verdicts "$work/raced.json" | LC_ALL=C sort)" = "$expected" ] ||
    fail "raced verdicts: $(verdicts "$work/raced.json"), expected $expected"
grade "$work/kept.json" || fail "the grading from the cache ended with status $?: $(cat "$work/err")"
[ "$(grep -c '(guardado)' "$work/err")" -eq "${#files[@]}" ] || fail "not every result was kept: $(cat "$work/err")"
[ "$(verdicts "$work/kept.json" | LC_ALL=C sort)" = "$expected" ] ||
    fail "kept verdicts: $(verdicts "$work/kept.json"), expected $expected"
[ "$failures" -eq 0 ] && echo "ok ($builds builds)"
