#!/usr/bin/env bash
# Grades ./entregas on a Slurm cluster, from the project root (built with
# `make grade-id`, on a file system that every node shares): checks that a
# node has the CPUs that calificar.sbatch asks for and that every node has
# this grader, then submits one array task a share and the merge after them.
#   [PARTICION=p] [CPUS=n] [ARGS="--ref 5000"] docs/recipes/slurm.sh
# CPUS replaces the script's --cpus-per-task; ARGS goes to every shard.
set -euo pipefail

recipes=$(dirname "$0")
partition=(${PARTICION:+--partition="$PARTICION"})
cpus=${CPUS:-$(sed -n 's/^#SBATCH --cpus-per-task=//p' "$recipes/calificar.sbatch")}

# 1. A task that asks for more CPUs than any node has would wait for ever.
most=$(sinfo -h "${partition[@]}" -o '%c' | sort -n | tail -n 1)
if [ "$cpus" -gt "${most:-0}" ]; then
    echo "calificar.sbatch pide --cpus-per-task=$cpus, pero ningun nodo tiene mas de ${most:-0} CPU" >&2
    exit 2
fi

# 2. Every node's grader must be this one's: a node with another build,
#    other rules or other compilers is named before any work is done.
source "$recipes/same_grader.sh"
for node in $(sinfo -h -N "${partition[@]}" -o '%N' | sort -u); do
    same_grader nodo "$node" "$(srun --quiet "${partition[@]}" --nodelist="$node" --nodes=1 --ntasks=1 \
        build/asignarprev-grade --id 2>/dev/null || true)" || exit 2
done

# 3. The shares, then the merge once they have all ended.
grading=$(sbatch --parsable "${partition[@]}" --cpus-per-task="$cpus" "$recipes/calificar.sbatch")
grading=${grading%%;*}
merge=$(sbatch --parsable "${partition[@]}" --dependency=afterany:"$grading" "$recipes/unir.sbatch")
echo "Calificacion: trabajo $grading (parteI.log); union: trabajo ${merge%%;*} (unir.log)"
