#!/usr/bin/env bash
# A large class as a course's first deadline looks: COUNT submissions (1000
# by default) built from the test solutions, a tenth correct (the project's
# own solution, and linear ones that sit 0 to 25 % above it), a tenth that
# pass the judge but fail the extended checks or the memory check, about
# half wrong and a third that do not compile, each with a comment of its own
# so that no two files are alike. Graded at -j cores against three floors,
# measured beside it in the same run, before and after the grading, under
# GNU parallel at -j cores without sandbox or rounds: each file compiled and
# judged once; the same with, for each file the judge passes, its extended
# checks and its memory check built and run once, as the grader's verdict
# needs them; and checks first, the least work that verdict needs in the
# grader's order: the compile, the probe's short run (the judge against
# 100 ms), for a file whose probe passed the checks its extended checks and
# memory check, and one timed run only for a file that passed them all.
# Prints, per grading, the machine's load before it, the floors' walls, the
# grading's wall against the mean of each, how many of the correct files
# were timed again after their first timing (a single run's rounds, or the
# rounds after a first round) and how many had more than one round, of each
# kind (and whether any got another verdict), and how many submissions, and
# how many correct ones, a grading interrupted at half the wall had kept;
# then, from each grading's step log (--registro), where its time went
# (bench/step_split.py). With FLOORS "first", the gradings alternate with
# the checks-first floor alone (one before each and one after the last,
# each grading against the two beside it), and what a grading had kept by
# half its wall comes from its step log rather than from an interrupted
# grading: a third of the time, for a lock of the machine's quiet cores.
#   bench/grade_class.sh BUILD_DIR [COUNT [GRADINGS [FLOORS]]]
set -euo pipefail

dir=$(realpath "$1")
count=${2:-1000}
gradings=${3:-1}
floors=${4:-all}
root=$(cd "$(dirname "$0")/.." && pwd)
solutions=$root/tests/solutions
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

correct=(asignar_prev.cpp morris.c iterative_stack.cpp returns_last.c)
# Pass the judge; the extended checks or the memory check find them out.
caught=(fixed_stack_256.c depth_1000.c entry_large_tree.c entry_prev_written.c reads_freed.c leaks_per_call.c)
wrong=(preorder.c postorder.c reversed.cpp no_prev.c no_forward_link.c unterminated.c circular.c pv_not_updated.c
    pv_by_value.c pv_put_back.c entry_ignored.c empty_stores_node.c stale_static.c freed_link.c label_changed.c
    child_detached.c depth_limited.c wrong_prev_in_example.c)

cp "$root/linking/asignar_prev.cpp" "$work/asignar_prev.cpp"
source_of() { if [ "$1" = asignar_prev.cpp ]; then echo "$work/$1"; else echo "$solutions/$1"; fi; }

# One submission in 20: 2 correct, 2 caught, 9 wrong, 7 that do not compile
# (a wrong one with a statement cut short at its end).
mkdir "$work/entregas"
for i in $(seq 0 $((count - 1))); do
    slot=$((i % 20)) turn=$((i / 20))
    broken=false
    if [ "$slot" -lt 2 ]; then
        file=${correct[(turn * 2 + slot) % ${#correct[@]}]}
    elif [ "$slot" -lt 4 ]; then
        file=${caught[(turn * 2 + slot) % ${#caught[@]}]}
    else
        file=${wrong[(turn * 16 + slot) % ${#wrong[@]}]}
        [ "$slot" -lt 13 ] || broken=true
    fi
    name=$(printf 'alumno%04d_%s' "$i" "$file")
    {
        cat "$(source_of "$file")"
        echo "/* entrega $i de la clase */"
        if "$broken"; then echo "int sin_terminar = ;"; fi
    } >"$work/entregas/$name"
done

# The floor's argument: the project's own judge's time, run once.
own=$("$dir/asignarprev-build-judge" "$root/linking/asignar_prev.cpp" "$work/own")
refMs=$("$own" | sed -n 's/^Tiempo = \([0-9]*\) milisegundos$/\1/p')

# One file of a floor: compiled and judged; with "checks", when the judge
# passes it, its extended checks and memory-checked program built and run;
# with "first", probed, checked and timed only once the checks passed. The
# memory-checked program runs with the grader's stack and options.
cat >"$work/floor_one.sh" <<'ONE'
kit=$1 file=$2 out=$3 refMs=$4 mode=$5
export ASAN_OPTIONS=halt_on_error=1:exitcode=66:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:exitcode=66
judge=$("$kit" "$file" "$out" 2>/dev/null) || exit 0
extra() { extra=$("$kit" --extra "$file" "$out" 2>/dev/null) && timeout 300 "$extra" >/dev/null 2>&1; }
memory() {
    memory=$("$kit" --memoria "$file" "$out" 2>/dev/null) &&
        (ulimit -s 262144 && timeout 300 "$memory" >/dev/null 2>&1)
}
if [ "$mode" = first ]; then
    timeout 300 "$judge" 100 2>/dev/null | grep -q '^Benchmark detenido tras' || exit 0
    extra || exit 0
    memory || exit 0
    timeout 300 "$judge" "$refMs" >/dev/null 2>&1
    exit 0
fi
timeout 300 "$judge" "$refMs" >/dev/null 2>&1 || exit 0
[ "$mode" = checks ] || exit 0
extra
memory
exit 0
ONE

# floor NAME [checks|first]: every file of the class at -j cores; prints the wall.
# parallel hands its command to a shell: -q quotes each word, so that a
# build folder whose path holds blanks arrives whole.
floor() {
    local start end
    start=$(date +%s.%N)
    find "$work/entregas" -type f -print0 |
        parallel -0 -q -j "$cores" bash "$work/floor_one.sh" "$dir/asignarprev-build-judge" {} "$work/floor-$1" \
            "$refMs" "${2:-}"
    end=$(date +%s.%N)
    rm -rf "$work/floor-$1"
    echo "$end - $start" | bc
}

if [ "$floors" = first ]; then
    echo "| class | load before | checks first before | grading | checks first after | wall / checks first |" \
        "correct files timed again | wrong verdicts of correct files |"
    echo "|---|---|---|---|---|---|---|---|"
    firstBefore=$(floor f0 first)
    splits=()
    for g in $(seq "$gradings"); do
        load=$(cut -d' ' -f1 /proc/loadavg)
        start=$(date +%s.%N)
        "$dir/asignarprev-grade" "$work/entregas" -j "$cores" --cache "" --json "$work/class$g.json" \
            --registro "$work/steps$g.csv" >/dev/null 2>&1 || true
        wall=$(echo "$(date +%s.%N) - $start" | bc)
        firstAfter=$(floor "f$g" first)
        PYTHONPATH="$root/bench" /usr/bin/python3 - "$work/class$g.json" "$load" "$firstBefore" "$wall" \
            "$firstAfter" "${correct[@]}" <<'PY'
import json, sys
from timed_again import timed_again
load, before, wall, after = map(float, sys.argv[2:6])
correct = tuple("_" + name for name in sys.argv[6:])
submissions = json.load(open(sys.argv[1]))["submissions"]
good = [s for s in submissions if s["name"].endswith(correct)]
again = sum(1 for s in good if timed_again(s))
wrong = sum(1 for s in good if s["verdict"] != "correcta")
print(f"| {len(submissions)} | {load:.1f} | {before:.1f} s | {wall:.1f} s | {after:.1f} s | "
      f"{2 * wall / (before + after):.2f} | {again} of {len(good)} | {wrong} |")
PY
        splits+=("$(/usr/bin/python3 "$root/bench/step_split.py" "$work/steps$g.csv" "$cores" "$wall" \
            "$work/class$g.json")")
        firstBefore=$firstAfter
    done
    for g in $(seq "$gradings"); do
        printf '\nGrading %s, by step:\n%s\n' "$g" "${splits[g - 1]}"
    done
    exit 0
fi

echo "| class | load before | floor before | with checks before | checks first before | grading |" \
    "checks first after | with checks after | floor after | wall / floor | wall / floor with checks |" \
    "wall / checks first | correct files timed again | in more than one round |" \
    "wrong verdicts of correct files | kept at half time | correct kept at half time |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
splits=()
for g in $(seq "$gradings"); do
    load=$(cut -d' ' -f1 /proc/loadavg)
    before=$(floor "b$g")
    checkedBefore=$(floor "cb$g" checks)
    firstBefore=$(floor "fb$g" first)
    start=$(date +%s.%N)
    "$dir/asignarprev-grade" "$work/entregas" -j "$cores" --cache "" --json "$work/class$g.json" \
        --registro "$work/steps$g.csv" >/dev/null 2>&1 || true
    wall=$(echo "$(date +%s.%N) - $start" | bc)
    firstAfter=$(floor "fa$g" first)
    checkedAfter=$(floor "ca$g" checks)
    after=$(floor "a$g")
    # The same grading again, interrupted at half its wall: what it kept.
    rm -rf "$work/cache"
    "$dir/asignarprev-grade" "$work/entregas" -j "$cores" --cache "$work/cache" >/dev/null 2>&1 </dev/null &
    pid=$!
    sleep "$(echo "$wall / 2" | bc -l)"
    kill -INT "$pid"
    wait "$pid" || true
    kept=$(find "$work/cache" -name '*.json' 2>/dev/null | wc -l)
    keptCorrect=$({ find "$work/cache" -name '*.json' -exec grep -l '"verdict": *"correcta"' {} + 2>/dev/null || true; } |
        wc -l)
    PYTHONPATH="$root/bench" /usr/bin/python3 - "$work/class$g.json" "$load" "$before" "$checkedBefore" \
        "$firstBefore" "$wall" "$firstAfter" "$checkedAfter" "$after" "$kept" "$keptCorrect" "${correct[@]}" <<'PY'
import json, sys
from timed_again import timed_again
report = sys.argv[1]
load, before, checkedBefore, firstBefore, wall, firstAfter, checkedAfter, after, kept, keptCorrect = map(
    float, sys.argv[2:12])
correct = tuple("_" + name for name in sys.argv[12:])
submissions = json.load(open(report))["submissions"]
good = [s for s in submissions if s["name"].endswith(correct)]
kinds = {name[1:]: [s for s in good if s["name"].endswith(name)] for name in correct}


def share(test):
    count = sum(1 for s in good if test(s))
    byKind = ", ".join(f"{kind} {sum(1 for s in of if test(s))}/{len(of)}" for kind, of in kinds.items())
    return f"{count} of {len(good)} ({100 * count / len(good):.1f} %: {byKind})"


again = share(timed_again)
more = share(lambda s: len(s.get("rounds") or []) > 1)
wrong = sum(1 for s in good if s["verdict"] != "correcta")
total = len(submissions)
floor, checked, first = (before + after) / 2, (checkedBefore + checkedAfter) / 2, (firstBefore + firstAfter) / 2
print(f"| {total} | {load:.1f} | {before:.1f} s | {checkedBefore:.1f} s | {firstBefore:.1f} s | {wall:.1f} s | "
      f"{firstAfter:.1f} s | {checkedAfter:.1f} s | {after:.1f} s | {wall / floor:.2f} | {wall / checked:.2f} | "
      f"{wall / first:.2f} | {again} | {more} | {wrong} | {int(kept)} of {total} ({100 * kept / total:.0f} %) | "
      f"{int(keptCorrect)} of {len(good)} ({100 * keptCorrect / len(good):.0f} %) |")
for s in good:
    if s["verdict"] != "correcta":
        print(f"  {s['name']}: {s['verdict']}, {s.get('diagnostic', '')}, overheads "
              f"{s.get('first_overhead_pct')} then {s.get('overhead_pct')}, rounds {s.get('rounds')}")
PY
    splits+=("$(/usr/bin/python3 "$root/bench/step_split.py" "$work/steps$g.csv" "$cores" "$wall" \
        "$work/class$g.json")")
done
# Where each grading's time went, from its step log.
for g in $(seq "$gradings"); do
    printf '\nGrading %s, by step:\n%s\n' "$g" "${splits[g - 1]}"
done
