#!/usr/bin/env bash
# Grades ./entregas in PARTES shares on the ssh hosts HOSTS (GNU parallel's
# --sshlogin list of host names, such as host1,host2), then merges the shares' reports
# here into clase.json, clase.html and clase.xml. Run it from the project
# root, built here and on every host in ~/juez with `make grade-id`.
#   HOSTS=host1,host2 [PARTES=4] [SHARES="2 3"] [ARGS="--ref 5000"] docs/recipes/parallel.sh
# SHARES grades only those shares again (one that failed, say) before the
# merge; ARGS goes to every shard's asignarprev-grade. PARALLEL_SSH, if set,
# is the ssh command that parallel and rsync use.
set -euo pipefail

hosts=${HOSTS:?HOSTS: los hosts, separados por comas}
partes=${PARTES:-4}
read -ra shares <<<"${SHARES:-$(seq -s " " 1 "$partes")}"
read -ra args <<<"${ARGS:-}"
ssh=${PARALLEL_SSH:-ssh}
# Every host runs its compilers in one locale, so that their messages match.
export LC_ALL=C.UTF-8

# 1. Every host's grader must be this one's: a host with another build,
#    other rules or other compilers is named before any work is done.
source "$(dirname "$0")/same_grader.sh"
ids=$(parallel --nonall --tag --sshlogin "$hosts" 'cd juez && build/asignarprev-grade --id' || true)
IFS=, read -ra names <<<"$hosts"
for host in "${names[@]}"; do
    same_grader host "$host" "$(awk -F'\t' -v host="$host" \
        '$1 == host { print substr($0, length(host) + 2) }' <<<"$ids")" || exit 2
done

# 2. The folder, the same on every host.
printf '%s\n' "${names[@]}" |
    parallel -q rsync -a --delete -e "$ssh" entregas/ {}:juez/entregas/

# 3. One share a job, one job a host at a time; the reports come back here,
#    and calificacion.log says where and how long each share ran. A share
#    that fails leaves no report, not an old one, so the merge names it.
for share in "${shares[@]}"; do rm -f "parte$share.json"; done
parallel --sshlogin "$hosts" --jobs 1 --workdir juez --return 'parte{}.json' --joblog calificacion.log -q \
    env LC_ALL=C.UTF-8 build/asignarprev-grade entregas --shard '{}/'"$partes" \
    --json 'parte{}.json' "${args[@]}" ::: "${shares[@]}" || true
failed=$(awk -F'\t' 'NR > 1 && ($7 != 0 || $8 != 0) { print $NF }' calificacion.log |
    sed -n 's/.*--shard \([0-9]*\)\/.*/\1/p' | sort -n | tr '\n' ' ')
[ -z "$failed" ] || echo "Fallaron las partes ${failed% }: califiquelas de nuevo con SHARES=\"${failed% }\"" >&2

# 4. The merge refuses, naming it, a share missing or of another grading.
build/asignarprev-grade merge parte*.json --json clase.json --html clase.html --junit clase.xml
