#!/usr/bin/env bash
# A file swapped for another during a grading, right after the grader read
# it, and put back once the grading ended: it is judged as it was read, and
# its result is kept under the hash of those bytes alone, so that a
# classmate's copy of the same bytes, graded again from the kept results,
# keeps its verdict. WHO self grades as the user that runs it; WHO
# ordinary, run as root, grades as an ordinary user (run as one, it leaves
# that to self).
#   swapped_during_grading.sh GRADER SOLUTIONS ENTREGAS self|ordinary
set -uo pipefail
grader=$1 solutions=$2 entregas=$3 who=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Under root, each sandbox runs as a user of its own, who passes through here.
chmod 755 "$work"
class="$work/clase"
mkdir -p "$class"
cp "$solutions/morris.c" "$class/a.c"
cp "$solutions/morris.c" "$class/b.c"
cp "$entregas/does_not_compile.c" "$work/otro.c"
cp "$class/b.c" "$work/b.c.original"
hash=$(sha256sum <"$class/a.c" | cut -c1-64)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
grade() {  # LABEL [RUNNER...]
    local label=$1
    shift
    rm -rf "$work/tmp" "$work/cache" "$work/out"
    mkdir -p "$work/tmp" "$work/cache" "$work/out"
    chmod -R a+rwX "$work/tmp" "$work/cache" "$work/out" "$class"
    TMPDIR="$work/tmp" "$@" "$grader" "$class" --cache "$work/cache" --ref 20000 -j 2 \
        --json "$work/out/swapped.json" >"$work/table.txt" 2>"$work/progress.txt" </dev/null &
    local grading=$!
    # b.c is swapped once the grader holds its copy of the bytes it read.
    local waited=0
    until compgen -G "$work/tmp/*/copias/1/b.c" >/dev/null || [ "$waited" -ge 600 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    [ "$waited" -lt 600 ] || fail "$label: the grader kept no copy of b.c"
    cp "$work/otro.c" "$class/.b.c" && mv -f "$class/.b.c" "$class/b.c"
    wait "$grading" || fail "$label: the grading ended with status $?"
    cp "$work/b.c.original" "$class/.b.c" && mv -f "$class/.b.c" "$class/b.c"
    # Graded again, both come from what was kept.
    TMPDIR="$work/tmp" "$@" "$grader" "$class" --cache "$work/cache" --ref 20000 -j 2 \
        --json "$work/out/again.json" >"$work/again.txt" 2>&1 </dev/null || fail "$label: the second grading failed"
    /usr/bin/python3 - "$work/out/swapped.json" "$work/out/again.json" "$label" <<'PY' || failures=$((failures + 1))
import json, sys
failed = False
for path in sys.argv[1:3]:
    got = {s["name"]: s["verdict"] for s in json.load(open(path, encoding="utf-8"))["submissions"]}
    if got != {"a.c": "correcta", "b.c": "correcta"}:
        print(f"FAIL: {sys.argv[3]}: {path}: {got}")
        failed = True
sys.exit(1 if failed else 0)
PY
    # One result, under the hash of the bytes both were judged from.
    [ "$(ls "$work/cache" | cut -c1-64 | sort -u)" = "$hash" ] ||
        fail "$label: kept other than under $hash: $(ls "$work/cache")"
}

# shellcheck source=as_user.sh
source "$(dirname "$0")/as_user.sh"
grade_as "$who"
if [ "$failures" -ne 0 ]; then
    cat "$work/table.txt" "$work/progress.txt"
    exit 1
fi
echo ok
