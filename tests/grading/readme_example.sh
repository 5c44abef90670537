#!/usr/bin/env bash
# The README's example of grading a folder, run as written from a fresh copy
# of the project (no report folder, nothing kept) with a small class in
# entregas/: it ends with status 0, the HTML report in the folder that it
# names, made by the grader, and the JSON beside it.
#   readme_example.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1 build_dir=$2
# shellcheck source=fixture_copy.sh
source "$(dirname "$0")/fixture_copy.sh"
fail() {
    echo "FAIL: $*"
    exit 1
}
example=$(grep -m 1 '^make grade SUBMISSIONS=entregas ARGS=' "$source_dir/README.md") ||
    fail "the README has no make grade example"
mkdir "$work/clone"
tar -C "$source_dir" --exclude='./build' --exclude='./build-*' -cf - . | tar -C "$work/clone" -xf -
mkdir "$work/clone/entregas"
cp "$work/entregas/morris.c" "$work/entregas/does_not_compile.c" "$work/clone/entregas/"
cd "$work/clone" || fail "no copy"
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL BUILD_DIR="$build_dir" XDG_CACHE_HOME="$work/cache" TMPDIR="$work/tmp" \
    bash -c "$example" >"$work/out" 2>"$work/err" || fail "$example ended with status $?: $(tail -n 3 "$work/err")"
[ -s "mis informes/clase.html" ] || fail "no HTML report: $(ls -A)"
grep -q '"verdict": "no_compila"' clase.json || fail "the JSON report lacks a verdict"
echo ok
