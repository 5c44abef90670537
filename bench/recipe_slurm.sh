#!/usr/bin/env bash
# Runs docs/recipes/slurm.sh as written on a one-node Slurm cluster that it
# configures in a temporary folder and starts and stops itself, by their
# pids (munged, slurmctld, slurmd). Checks that a task asking for more CPUs
# than the node has is refused before anything is submitted, grades a small
# class in four array tasks and merges it, compares the merged verdicts with
# one run record by record, then grades one share again with its own N, and
# shows the merge job failing, naming the share, when one is missing. Needs
# root (slurmd runs the jobs).
#   bench/recipe_slurm.sh
set -euo pipefail
source "$(dirname "$0")/recipe_common.sh"

need_root "arranca munged, slurmctld y slurmd"
port=${SLURM_PORT:-16817}
cpus=$(( $(nproc) < 8 ? $(nproc) : 8 ))
work=$(mktemp -d /tmp/asignarprev-slurm.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done; done
    rm -rf "$work"
}
trap cleanup EXIT

# The cluster: one node of $cpus CPUs, authenticated by a munged of its own.
mkdir -m 700 "$work/munge"
mkdir "$work/state" "$work/spool"
head -c 1024 /dev/urandom >"$work/munge/munge.key"
chmod 400 "$work/munge/munge.key"
/usr/sbin/munged --foreground --force --socket="$work/munge/socket" --key-file="$work/munge/munge.key" \
    --log-file="$work/munge/munged.log" --pid-file="$work/munge/munged.pid" \
    --seed-file="$work/munge/munged.seed" 2>/dev/null &
pids+=($!)
export SLURM_CONF=$work/slurm.conf
cat >"$SLURM_CONF" <<EOF
ClusterName=asignarprev
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=calificar Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
for _ in $(seq 50); do [ -S "$work/munge/socket" ] && break; sleep 0.1; done
/usr/sbin/slurmctld -D -f "$SLURM_CONF" 2>/dev/null &
pids+=($!)
/usr/sbin/slurmd -D -f "$SLURM_CONF" -N localhost 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do sinfo -h -o '%t' 2>/dev/null | grep -q idle && break; sleep 0.2; done
echo "Cluster de un nodo de $cpus CPU: $(sinfo -h -o '%P %t %c' 2>&1)"

# The project, built as the docs say, with the class in ./entregas.
copy_project "$work/juez"
make_class "$work/clase"
ln -s "$work/clase" "$work/juez/entregas"
(cd "$work/juez" && CMAKE_BUILD_PARALLEL_LEVEL=4 make grade-id >/dev/null 2>&1)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# wait_job ID: waits until every task of job ID has ended; prints its states.
wait_job() {
    while squeue -h -j "$1" 2>/dev/null | grep -q .; do sleep 1; done
    scontrol -o show job "$1" | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p' | sort | uniq -c | tr -s ' \n' ' '
}
job_ids() { sed -n 's/^Calificacion: trabajo \([0-9]*\).*union: trabajo \([0-9]*\).*/\1 \2/p' "$1"; }
cd "$work/juez"
# The jobs' results are kept apart from this machine's own.
export XDG_CACHE_HOME=$work/cache

# A task that asks for more CPUs than the node has: one line, nothing submitted.
status=0
CPUS=$((cpus * 2)) docs/recipes/slurm.sh >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && [ -z "$(squeue -h)" ] ||
    fail "too many CPUs: status $status, $(cat "$work/err")"
echo "Demasiadas CPU: $(cat "$work/err")"

# The recipe as written, then one run of the whole class, compared.
start=$SECONDS
ARGS="--ref $reference_ms" docs/recipes/slurm.sh >"$work/out" 2>"$work/err" ||
    fail "the recipe failed: $(cat "$work/err")"
cat "$work/out"
read -r grading merge < <(job_ids "$work/out")
echo "Tareas: $(wait_job "$grading"); union: $(wait_job "$merge")"
echo "Receta en 4 tareas y la union: $((SECONDS - start)) s"
echo "Tiempo de cada parte:"
scontrol -o show job "$grading" | sed -n 's/.*ArrayTaskId=\([0-9]*\).*RunTime=\([0-9:]*\).*/  parte \1\/4: \2/p' |
    sort
for log in parte?.log; do grep '^\[parte' "$log" | tail -n 1; done
grade_once "$work/juez" una.json
compare una.json clase.json || fail "the merged verdicts differ from one run"

# A share graded again keeps its I/N; the merge after it completes.
mv parte3.json parte3.antes
rerun=$(ARGS="--ref $reference_ms" sbatch --parsable --array=3 docs/recipes/calificar.sbatch)
merge=$(sbatch --parsable --dependency=afterany:"$rerun" docs/recipes/unir.sbatch)
echo "Parte 3 de nuevo: $(wait_job "$rerun"); union: $(wait_job "$merge")"
/usr/bin/python3 -c 'import json, sys; sys.exit(json.load(open("parte3.json"))["shards"] != {"count": 4, "held": [3]})' ||
    fail "share 3 again is not 3/4"
compare una.json clase.json >/dev/null || fail "after share 3 again the verdicts differ"

# A task requeued while it runs: the merge waits for its second run. It
# grades afresh: the results kept by the gradings above would end it at once.
rm parte*.json
grading=$(ARGS="--ref $reference_ms --de-nuevo" sbatch --parsable docs/recipes/calificar.sbatch)
merge=$(sbatch --parsable --dependency=afterany:"$grading" docs/recipes/unir.sbatch)
until scontrol -o show job "${grading}_1" 2>/dev/null | grep -q JobState=RUNNING; do sleep 0.2; done
scontrol requeue "${grading}_1"
echo "Tarea 1 devuelta a la cola: $(wait_job "$grading"); union: $(wait_job "$merge")"
scontrol -o show job "${grading}_1" | grep -q 'Restarts=1' || fail "task 1 was not requeued"
compare una.json clase.json >/dev/null || fail "after a requeue the verdicts differ"

# A share missing: the merge job runs all the same and fails, naming it.
mv parte2.json parte2.antes
merge=$(sbatch --parsable docs/recipes/unir.sbatch)
state=$(wait_job "$merge")
echo "Union sin la parte 2: $state; unir.log: $(cat unir.log)"
case "$state" in *FAILED*) ;; *) fail "the merge without share 2 ended $state" ;; esac
grep -q "faltan las partes 2/4" unir.log || fail "the merge without share 2 said: $(cat unir.log)"

[ "$failures" -eq 0 ] && echo ok
