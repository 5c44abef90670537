#!/usr/bin/env bash
# Ctrl-C while make judge, make ref, make run or make extra runs a judge:
# the interrupt reaches the whole foreground group, as a terminal sends it,
# and leaves no process and nothing in the temporary folder.
#   interrupted_runs.sh SOURCE_DIR BUILD_DIR PRESET SOLUTION.c (BUILD_DIR built already)
# A slow SOLUTION keeps each judge running long enough to be seen under the
# whole suite's load: a quick one's run may end between two looks.
set -uo pipefail
source_dir=$1 build=$2 preset=$3 solution=$4
work=$(mktemp -d)
# Under root, each sandbox runs as a user of its own, who passes through here.
chmod 711 "$work"
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
# The build folder's path as a pattern that matches it alone, whatever it holds.
build_pattern=$(printf '%s' "$build" | sed 's/[][\\.*^$+?(){}|]/\\&/g')

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for target in judge ref run extra; do
    # A script's background commands ignore SIGINT; a terminal's foreground
    # job does not, so the run gets it back.
    env --default-signal=INT -u MAKEFLAGS -u MFLAGS -u MAKELEVEL TMPDIR="$work/tmp" setsid make -s -C "$source_dir" "$target" \
        PRESET="$preset" BUILD_DIR="$build" SOLUTION="$solution" >"$work/out" 2>&1 </dev/null &
    group=$!
    # A judge runs: in its sandbox (make judge, make ref, make extra) or as
    # make's child (make run).
    # Under the whole suite's load the build's lock may first be held for a
    # while by another test's build.
    started=false
    for _ in $(seq 1200); do
        pgrep -f "bwrap .*$work/tmp/.*asignarprev-(check|extra)|$build_pattern/judges/[0-9a-f]{32}/asignarprev-" >/dev/null &&
            started=true && break
        kill -0 "$group" 2>/dev/null || break
        sleep 0.1
    done
    if ! $started; then
        if kill -0 "$group" 2>/dev/null; then
            fail "make $target ran no judge in two minutes"
        else
            wait "$group"
            fail "make $target ended with status $? before a judge was seen: $(tail -5 "$work/out")"
        fi
        kill -KILL -- "-$group" 2>/dev/null
        wait "$group" 2>/dev/null
        continue
    fi
    sleep 0.5
    kill -INT -- "-$group"
    wait "$group"
    # What the interrupt ended may take a moment to be reaped on a loaded
    # machine; what is still there after ten seconds was left.
    for _ in $(seq 100); do
        pgrep -f "$work" >/dev/null || break
        sleep 0.1
    done
    ! pgrep -f "$work" >/dev/null || fail "make $target left processes: $(pgrep -af "$work")"
    [ -z "$(ls -A "$work/tmp")" ] || fail "make $target left: $(ls -A "$work/tmp")"
    rm -rf "${work:?}/tmp/"*
done
[ "$failures" -eq 0 ] && echo ok
