#!/usr/bin/env bash
# Grades the fixture folder once, into OUT, for the tests that check what
# the grading wrote (grade_fixture.sh) and how it fared beside builds
# (kit_race.sh): every report, the feedback texts and Moodle's worksheet
# filled, while builds of a private build folder rewrite their archives and
# header in place and install a new kit each, as every make target's build
# does. What only the grading's own moments show is written down as it is
# seen: OUT/race.txt holds a line for each fault of the race, OUT/left.txt
# what was left in the temporary folder and the processes left once the
# grading ended. Ends with status 1 only where it could not grade.
#   fixture_grading.sh GRADER BUILD_JUDGE INSTALL_KIT OUT
set -uo pipefail
grader=$1 build_judge=$2 install_kit=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/tmp" "$out/build"
# The sandboxes' own users pass through it (under root each runs as a user
# of its own). The folder links rows of the catalogue, and the grader
# follows no link: the copy has them resolved.
chmod 711 "$out"
cp -rL "$here/entregas" "$out/entregas"
: >"$out/race.txt"
race() { echo "$*" >>"$out/race.txt"; }

# The build's own outputs, copied from the test build's kit, in the build
# folder's layout: what the kit's script would read if nothing installed it.
kit=$(dirname "$(readlink -f "$build_judge")")
cp -r "$kit" "$out/kit-outputs"
install() {
    "$install_kit" "$out/build" "$out/kit-outputs/asignarprev-build-judge" \
        "$out/kit-outputs/include/asignar_prev.h" "$out/kit-outputs/archives/"*.a
}
install || { echo "FAIL: the first install failed"; exit 1; }

# Moodle's worksheet as downloaded: Ana, who sent a folder, and Eva, who sent nothing.
printf '%s\n' 'Identifier,Full name,Email address,Status,Grade,Maximum Grade,Feedback comments' \
    'Participant 1234567,Ana Perez,ana@example.edu,Submitted for grading,,10.00,' \
    'Participant 7654321,Eva Ruiz,eva@example.edu,No submission,,10.00,' >"$out/moodle.csv"
cp "$out/moodle.csv" "$out/moodle-descargada.csv"
# The limit is over twice what a correct run may use (the grader warns below
# 1.8 times the project's own CPU: 3.3 to 4.1 s here, loaded or not; the
# slow one's round is cut about as far past its reference), and
# loops_forever.c burns it whole. Only CPU counts against a run that runs:
# waiting for a core is no reason to end it. A fresh cache keeps what a
# grading afresh keeps, for the race's test to grade again from.
TMPDIR="$out/tmp" "$grader" "$out/entregas" --kit "$out/build/asignarprev-build-judge" --cache "$out/cache" \
    --limite-tiempo 15 --json "$out/r.json" --junit "$out/r.xml" --csv "$out/r.csv" --moodle "$out/moodle.csv" \
    --canvas "$out/canvas.csv" --retroalimentacion "$out/textos" >"$out/table.txt" 2>"$out/progress.txt" </dev/null &
grading=$!

# Builds start once the grading holds a kit folder open (and locked).
held=
for _ in $(seq 300); do
    held=$(find /proc/[0-9]*/fd -lname "$out/build/kits/*" -printf '%l\n' 2>/dev/null | head -n 1)
    [ -n "$held" ] && break
    sleep 0.1
done
[ -n "$held" ] || race "the grading holds no kit folder"
# Whether a process holds a kit folder that a build moved away or removed.
held_gone() {
    find /proc/[0-9]*/fd -lname "$out/build/kits/*" -printf '%l\n' 2>/dev/null | grep -qE '/\.old\.|\(deleted\)$'
}
# A build rewrites its archives in place, truncated for a while, then with
# new bytes of the header, and installs the kit that came out.
builds=0
while kill -0 "$grading" 2>/dev/null && [ "$builds" -lt 6 ]; do
    builds=$((builds + 1))
    for archive in "$out/kit-outputs/archives/"*.a; do
        cp "$archive" "$out/saved.a"
        : >"$archive"
        sleep 0.05
        cp "$out/saved.a" "$archive"
    done
    echo "/* build $builds */" >>"$out/kit-outputs/include/asignar_prev.h"
    install || race "install $builds failed"
    held_gone && race "build $builds moved or removed a kit that the grading holds"
done
wait "$grading"
echo $? >"$out/status"
# Processes with a path below the folder in their command line (this
# script's holds the folder alone), as a pattern that matches it whatever
# it holds.
pattern=$(printf '%s/' "$out" | sed 's/[][\\.*^$+?(){}|]/\\&/g')
{
    ls -A "$out/tmp"
    pgrep -af "$pattern"
} >"$out/left.txt"
[ "$builds" -ge 2 ] || race "only $builds builds ran beside the grading"
install
[ "$(ls "$out/build/kits")" = "$(basename "$(dirname "$(readlink -f "$out/build/asignarprev-build-judge")")")" ] ||
    race "old kits were left once free: $(ls "$out/build/kits")"
echo "graded beside $builds builds"
