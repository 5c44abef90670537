#!/bin/bash
# One share of a grading of ./entregas: array task I grades share I of the
# `partes` below into parteI.json, in the folder that sbatch was run from
# (the project root, built with `make grade-id`, on a file system that every
# node shares). N is this script's, not the array's size, so that
# `sbatch --array=3 calificar.sbatch` grades share 3 of the same N again.
# ARGS, from the environment, goes to asignarprev-grade.
#SBATCH --job-name=calificar
#SBATCH --array=1-4
#SBATCH --cpus-per-task=4
#SBATCH --output=parte%a.log
partes=4
if [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ "$SLURM_ARRAY_TASK_ID" -gt "$partes" ]; then
    echo "calificar.sbatch: la tarea ${SLURM_ARRAY_TASK_ID:-sin --array} no es una de las $partes partes" >&2
    exit 2
fi
# Every node runs its compilers in one locale, so that their messages match.
export LC_ALL=C.UTF-8
read -ra args <<<"${ARGS:-}"
# A task that fails leaves no report, not an old one, so the merge names it.
rm -f "parte$SLURM_ARRAY_TASK_ID.json"
exec build/asignarprev-grade entregas -j "${SLURM_CPUS_PER_TASK:-1}" \
    --shard "$SLURM_ARRAY_TASK_ID/$partes" --json "parte$SLURM_ARRAY_TASK_ID.json" "${args[@]}"
