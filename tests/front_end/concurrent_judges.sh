#!/usr/bin/env bash
# make judge of a correct file and of a wrong one, started together in one
# fresh build directory of the project copied under an odd path (kept for
# the odd-path test), the wrong one under a path with blanks, quotes, $ and
# &: each gets its own verdict, the reference they both need is measured and
# valid, and nothing of the tests is built. The correct one works before the
# judge's main, and passes: the judge's lines and its time come from the
# checker (one of make judge's classes, judge_classes.txt).
#   concurrent_judges.sh SOURCE_DIR TEST_BUILD_DIR CORRECT.c WRONG.c
set -uo pipefail
source_dir=$1 correct=$3 wrong=$4
# shellcheck source=odd_project.sh
source "$(dirname "$0")/odd_project.sh" "$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy_odd_project "$source_dir"

wrong_dir="$work/mi carpeta 'con' \"comillas\" \$HOME & mas"
mkdir -p "$wrong_dir"
cp "$wrong" "$wrong_dir/la solucion.c"
cp "$correct" "$work/correcta.c"
build="$odd/build"
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$odd" judge PRESET=default BUILD_DIR="$build" SOLUTION="$wrong_dir/la solucion.c" \
    >"$work/wrong.out" 2>&1 &
wrong_pid=$!
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$odd" judge PRESET=default BUILD_DIR="$build" SOLUTION="$work/correcta.c" \
    >"$work/correct.out" 2>&1 &
correct_pid=$!
wait "$wrong_pid"; wrong_status=$?
wait "$correct_pid"; correct_status=$?

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$wrong_status" -ne 0 ] || fail "the wrong file passed"
grep -qxF "No son el mismo arbol.  Etiquetas son 1 2" "$work/wrong.out" ||
    fail "the wrong file's diagnostic is missing"
[ "$correct_status" -eq 0 ] || fail "the correct file failed with status $correct_status"
[ "$(tail -n 1 "$work/correct.out")" = "Felicitaciones: su solucion es correcta y eficiente" ] ||
    fail "the correct file's run does not end with the final line"
grep -qxE '[1-9][0-9]*' "$build/tiempo-ref.txt" || fail "no valid reference"
grep -qx 'BUILD_TESTING:BOOL=OFF' "$build/CMakeCache.txt" || fail "the tests are configured"
[ ! -e "$build/tests" ] || fail "the tests were built"
if [ "$failures" -ne 0 ]; then
    echo "--- wrong:"; cat "$work/wrong.out"
    echo "--- correct:"; cat "$work/correct.out"
    exit 1
fi
echo ok
