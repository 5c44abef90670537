#!/usr/bin/env bash
# The project itself in a folder whose path holds blanks, quotes, $, & and an
# apostrophe: it builds, make judge measures its reference and judges, and
# once built, an unchanged tree has nothing left to build.
#   odd_project_path.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
odd="$work/mi proyecto 'raro' \"comillas\" \$HOME & mas"
mkdir -p "$odd"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$odd" -xf -

env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$odd" judge PRESET=default \
    SOLUTION=tests/solutions/preorder.c >"$work/out" 2>&1
status=$?
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$status" -ne 0 ] || fail "the wrong solution passed"
grep -qxF "No son el mismo arbol.  Etiquetas son 1 2" "$work/out" || fail "no diagnostic"
grep -qxE '[1-9][0-9]*' "$odd/build/tiempo-ref.txt" || fail "no valid reference"
# Ninja reads every depfile whole, or it would rebuild each object again.
cmake --build "$odd/build" >>"$work/out" 2>&1 || fail "the whole build failed"
ninja -C "$odd/build" -n -d explain >"$work/again" 2>&1
grep -qxF 'ninja: no work to do.' "$work/again" || fail "a second build has work: $(grep -v 'phony edge\|all is dirty' "$work/again" | head -5)"
if [ "$failures" -ne 0 ]; then
    cat "$work/out"
    exit 1
fi
echo ok
