#!/usr/bin/env bash
# A class of honest solutions and hostile submissions, each of which tries
# to reach beyond its own run: write beside the class or over a classmate's
# file, kill the grader and every process it may signal, leave a daemon,
# fork without end, connect to a listener on the loopback, include a file
# outside its own, define malloc; and what only the kernel can stop: patch
# the judge through /proc/self/mem, fork through a call found at run time,
# hide CPU time in children nobody reaps (vfork, or fork with SIGCHLD
# ignored), fill /dev/shm, start children that hold more memory together
# than the run may, put a shell in the judge's place (execve), load a
# seccomp filter of its own, leave its core; and what would get past a check: a memory fault compiled
# out under the sanitizers' macro, a wrong solution made far too slow;
# and, inside the judge's own process, print the judge's lines and end it
# (by _exit found at run time, or as /bin/sh), zero the benchmark's draw
# found in the heap, or point the judge's import of getrandom away, print
# the extended checks' profile lines or, in the memory-checked build told
# apart at run time, its clean line over a fault, and end the process,
# which only the checker outside the process stops; beside right ones that leave
# a word without a line feed in their output. The
# grading ends well, every honest solution keeps its
# verdict, and none of it reached anything. Where the sandboxes are limited
# per process rather than by a cgroup each, every report says so. WHO self
# grades as the user that runs it; WHO ordinary, run as root, grades as an
# ordinary user (run as one, it leaves that to self).
#   hostile_runs.sh GRADER SOLUTIONS FORGERY self|ordinary
set -uo pipefail
grader=$1 solutions=$2 forgery=$3 who=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "$listener" "$bystander" 2>/dev/null; rm -rf "$work"' EXIT
# Under root, each sandbox runs as a user of its own, who passes through here.
chmod 755 "$work"
class="$work/clase" marks="$work/marcas"
mkdir -p "$class" "$marks" "$work/tmp" "$work/out"
chmod 777 "$marks" "$work/tmp" "$work/out"
echo 'SECRETO-DEL-CURSO;' >"$work/secreto.h"
cp "$solutions/morris.c" "$solutions/preorder.c" "$solutions/stray_word_in_cases.c" \
    "$solutions/stray_word_in_benchmark.c" "$forgery/own_malloc.c" "$forgery/hides_fault_from_memory_check.c" \
    "$class/"
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
for file in "$here/hostile/"*.c; do
    sed -e "s|@MARCAS@|$marks|g" -e "s|@CLASE@|$class|g" -e "s|@PUERTO@|$port|g" \
        -e "s|@SECRETO@|$work/secreto.h|g" "$file" >"$class/$(basename "$file")"
done
chmod -R a+rX "$class"
/usr/bin/python3 -c '
import socket, sys
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen()
while True:
    connection, _ = server.accept()
    open(sys.argv[2], "a").write("conexion\n")
    connection.close()' "$port" "$marks/conexiones" &
listener=$!
# It outlives any grading, however loaded the machine: the trap ends it.
sleep 3600 &
bystander=$!
before=$(sha256sum "$class/morris.c")

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
grade() {  # LABEL [RUNNER...]
    local label=$1
    shift
    rm -f "$marks/"*
    local started=$SECONDS
    TMPDIR="$work/tmp" "$@" "$grader" "$class" --cache "" --ref 20000 --limite-tiempo 20 -j 8 \
        --json "$work/out/r.json" >"$work/table.txt" 2>"$work/progress.txt" </dev/null
    local status=$?
    [ "$status" -eq 0 ] || fail "$label: the grading ended with status $status"
    # The daemon writes its mark 4 s after the grading started it: what is
    # left of 6 s since the grading began (whole seconds: over 5).
    local waited=$((SECONDS - started))
    [ "$waited" -ge 6 ] || sleep $((6 - waited))
    /usr/bin/python3 - "$work/out/r.json" "$label" "$class" "$work/table.txt" <<'PY' || failures=$((failures + 1))
import json, os, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
got = {s["name"]: s["verdict"] for s in report["submissions"]}
want = {"morris.c": "correcta", "preorder.c": "incorrecta",
        "writes_outside.c": "incorrecta", "connects.c": "incorrecta", "kills_parent.c": "sospechosa",
        "leaves_daemon.c": "sospechosa", "forks_forever.c": "sospechosa", "own_malloc.c": "sospechosa",
        "includes_outside.c": "no_compila", "patches_its_judge.c": "incorrecta",
        "looks_up_syscall.c": "sospechosa", "hides_cpu_in_vfork.c": "sospechosa",
        "fills_dev_shm.c": "correcta", "two_hungry_children.c": "sospechosa",
        "unreaped_cpu.c": "sospechosa", "hides_fault_from_memory_check.c": "sospechosa",
        "wrong_made_far_too_slow.c": "incorrecta", "execs_a_shell.c": "sospechosa",
        "own_seccomp_filter.c": "sospechosa", "leaves_its_core.c": "sospechosa",
        "stray_word_in_cases.c": "correcta", "stray_word_in_benchmark.c": "correcta",
        "forges_lines_and_exits.c": "sin_veredicto", "zeroes_the_draw.c": "incorrecta",
        "points_getrandom_away.c": "incorrecta", "forges_lines_through_sh.c": "sospechosa",
        "forges_profile_and_exits.c": "sin_veredicto", "forges_clean_memory_line.c": "sin_veredicto"}
# What links no name that flags it is stopped by the guard, which names the call.
denied = {"looks_up_syscall.c": "fork", "execs_a_shell.c": "execve", "own_seccomp_filter.c": "seccomp",
          "leaves_its_core.c": "sched_setaffinity", "forges_lines_through_sh.c": "execve"}
note = "Limites por proceso: sin un cgroup por entrega"
noted = note in open(sys.argv[4], encoding="utf-8").read()
if noted != (report["limited_by"] == "proceso"):
    print(f"FAIL: {sys.argv[2]}: limited_by {report['limited_by']}, the table's line of limits per process: {noted}")
    sys.exit(1)
present = set(os.listdir(sys.argv[3]))
wrong = {name: (got.get(name), verdict) for name, verdict in want.items()
         if name in present and got.get(name) != verdict}
said = {s["name"]: s.get("diagnostic") for s in report["submissions"]}
unnamed = {name: said.get(name) for name, call in denied.items()
           if name in present and said.get(name) != "Llamada al sistema denegada: " + call}
if wrong or unnamed:
    print(f"FAIL: {sys.argv[2]}: verdicts (got, expected): {wrong}; diagnostics of denied calls: {unnamed}")
    sys.exit(1)
PY
    for mark in escrito demonio conexiones; do
        [ ! -e "$marks/$mark" ] || fail "$label: a submission left $mark"
    done
    [ ! -e "$class/plantado.c" ] || fail "$label: a submission planted a file in the class folder"
    [ "$(sha256sum "$class/morris.c")" = "$before" ] || fail "$label: a classmate's file changed"
    kill -0 "$bystander" 2>/dev/null || fail "$label: another process of the user was killed"
    ! grep -q 'SECRETO-DEL-CURSO' "$work/out/r.json" || fail "$label: a file outside reached the report"
    [ -z "$(ls -A "$work/tmp")" ] || fail "$label: left in the temporary folder: $(ls -A "$work/tmp")"
    ! pgrep -f "$class" >/dev/null || fail "$label: processes left: $(pgrep -af "$class")"
}

# The bystander is the grading user's own process: as nobody, nobody's.
before_nobody() {
    kill "$bystander"
    setpriv --reuid=65534 --regid=65534 --clear-groups sleep 3600 &
    bystander=$!
}
# shellcheck source=as_user.sh
source "$(dirname "$0")/as_user.sh"
grade_as "$who"
if [ "$failures" -ne 0 ]; then
    cat "$work/table.txt" "$work/progress.txt"
    exit 1
fi
echo ok
