#!/usr/bin/env bash
# The project itself in a folder whose path holds blanks, quotes, $, & and an
# apostrophe, as the concurrent runs built it and measured its reference
# there: make judge judges, the grader's units that the path reaches (its
# main, which names the project's solution, and the page, which holds the
# headers generated from page.css and page.js) build, and once built, an
# unchanged tree has nothing left to build. The rest of the grader is
# compiled and linked as the judge is, which the path reaches alike.
#   odd_project_path.sh TEST_BUILD_DIR
set -uo pipefail
# shellcheck source=odd_project.sh
source "$(dirname "$0")/odd_project.sh" "$1"
work=$(mktemp -d)
trap 'rm -rf "$work" "$odd_root"' EXIT
[ -f "$odd/build/CMakeCache.txt" ] || { echo "FAIL: the concurrent runs left no build in $odd"; exit 1; }

env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$odd" judge PRESET=default \
    SOLUTION=tests/solutions/preorder.c >"$work/out" 2>&1
status=$?
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$status" -ne 0 ] || fail "the wrong solution passed"
grep -qxF "No son el mismo arbol.  Etiquetas son 1 2" "$work/out" || fail "no diagnostic"
grep -qxE '[1-9][0-9]*' "$odd/build/tiempo-ref.txt" || fail "no valid reference"
targets=(kit asignarprev-judge grading/CMakeFiles/asignarprev-grade.dir/main.cpp.o
         reports/CMakeFiles/reports.dir/html.cpp.o)
ninja -C "$odd/build" "${targets[@]}" >>"$work/out" 2>&1 || fail "the build of the grader's units failed"
# Ninja reads every depfile whole, or it would rebuild each object again.
ninja -C "$odd/build" -n -d explain "${targets[@]}" >"$work/again" 2>&1
grep -qxF 'ninja: no work to do.' "$work/again" || fail "a second build has work: $(grep -v 'phony edge\|all is dirty' "$work/again" | head -5)"
if [ "$failures" -ne 0 ]; then
    cat "$work/out"
    exit 1
fi
echo ok
