#!/usr/bin/env bash
# A wrong file copied over a correct one with an older timestamp, as cp -p,
# tar and unzip leave it, gets a judge of its own content.
#   content_rebuild.sh BUILD_JUDGE CORRECT.c WRONG.c
set -uo pipefail
build_judge=$1 correct=$2 wrong=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }
cp "$correct" "$work/sol.c"
first=$("$build_judge" "$work/sol.c" "$work/judges") || fail "the first build failed"
cp "$wrong" "$work/sol.c"
touch -d '2001-01-01' "$work/sol.c"
second=$("$build_judge" "$work/sol.c" "$work/judges") || fail "the second build failed"
[ "$first" != "$second" ] || fail "the changed file kept the judge $first"
again=$("$build_judge" "$work/sol.c" "$work/judges")
[ "$again" = "$second" ] || fail "the same content was built again: $again"
"$second" >/dev/null 2>&1 && fail "the judge of the wrong file passed"
echo ok
