#!/usr/bin/env bash
# Runs docs/recipes/parallel.sh as written on two ssh hosts made on this
# machine: a second sshd on the loopback, with its own host key, on a high
# port, and two logins (users made for the run, each with its own copy of
# the project built by `make grade-id` in ~/juez). Checks that a host whose
# grader has another rule is named before any work is done, grades a small
# class in four shares, compares the merged verdicts with one run record by
# record, and grades one share again. Needs root (the logins and sshd).
#   bench/recipe_ssh.sh
set -euo pipefail
source "$(dirname "$0")/recipe_common.sh"

need_root "crea usuarios y un sshd"
port=${SSH_PORT:-22722}
users=(asignarprev-juez1 asignarprev-juez2)
work=$(mktemp -d /tmp/asignarprev-ssh.XXXXXX)
chmod 755 "$work"
sshd_pid=""
# remove_logins: removes the run's logins, and any left by a run that was killed.
remove_logins() {
    for user in "${users[@]}"; do
        ! id "$user" >/dev/null 2>&1 || userdel "$user" 2>/dev/null || true
    done
}
cleanup() {
    [ -z "$sshd_pid" ] || kill "$sshd_pid" 2>/dev/null || true
    remove_logins
    rm -rf "$work"
}
trap cleanup EXIT

# The two hosts: juez1 and juez2, two logins on one sshd of the loopback.
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/client_key"
remove_logins
for i in 1 2; do
    user=${users[$((i - 1))]} home=$work/juez$i
    useradd -M -d "$home" -s /bin/bash -p '*' "$user"
    mkdir -p "$home/.ssh"
    cp "$work/client_key.pub" "$home/.ssh/authorized_keys"
    chown -R "$user:" "$home"
done
cat >"$work/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile .ssh/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
AllowUsers ${users[*]}
EOF
cat >"$work/ssh_config" <<EOF
Host juez1 juez2
  HostName 127.0.0.1
  Port $port
  IdentityFile $work/client_key
  IdentitiesOnly yes
  HostKeyAlias asignarprev-bench
  UserKnownHostsFile $work/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
Host juez1
  User ${users[0]}
Host juez2
  User ${users[1]}
EOF
echo "asignarprev-bench $(cat "$work/host_key.pub")" >"$work/known_hosts"
# sshd's privilege separation folder, as its service makes it.
mkdir -p /run/sshd
/usr/sbin/sshd -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
sshd_pid=$!
export PARALLEL_SSH="ssh -F $work/ssh_config"
for _ in $(seq 50); do $PARALLEL_SSH juez1 true 2>/dev/null && break; sleep 0.1; done

# Every host (and this one, the launcher) builds the project as the docs say.
start=$SECONDS
copy_project "$work/lanzador"
for host in juez1 juez2; do rsync -a -e "$PARALLEL_SSH" "$work/lanzador/" "$host:juez/"; done
make_class "$work/clase"
ln -s "$work/clase" "$work/lanzador/entregas"
(cd "$work/lanzador" && CMAKE_BUILD_PARALLEL_LEVEL=4 make grade-id >/dev/null 2>&1)
parallel --tag $PARALLEL_SSH {} "'cd juez && CMAKE_BUILD_PARALLEL_LEVEL=4 make grade-id >/dev/null 2>&1'" \
    ::: juez1 juez2
echo "Tres copias del proyecto construidas: $((SECONDS - start)) s"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
recipe() { (cd "$work/lanzador" && HOSTS=juez1,juez2 ARGS="--ref $reference_ms -j 4" "$@" docs/recipes/parallel.sh); }

# A host whose grader has another tolerance for sospechosa is named first.
$PARALLEL_SSH juez2 "cd juez && sed -i 's/kSuspectSlackMs = 300/kSuspectSlackMs = 250/' verdicts/classify.h &&
    CMAKE_BUILD_PARALLEL_LEVEL=4 make grade-id >/dev/null 2>&1"
status=0
recipe env >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && grep -q "^El host juez2 no califica como este; alli: reglas .* 250 ms" "$work/err" ||
    fail "the host with another rule: status $status, $(cat "$work/err")"
! ls "$work"/lanzador/parte*.json >/dev/null 2>&1 || fail "shares were graded before the check"
echo "Host con otra regla: $(cat "$work/err")"
$PARALLEL_SSH juez2 "cd juez && sed -i 's/kSuspectSlackMs = 250/kSuspectSlackMs = 300/' verdicts/classify.h &&
    CMAKE_BUILD_PARALLEL_LEVEL=4 make grade-id >/dev/null 2>&1"

# The recipe as written, then one run of the whole class, compared.
start=$SECONDS
recipe env >"$work/out" 2>"$work/err" || fail "the recipe failed: $(tail -n 3 "$work/err")"
echo "Receta en 4 partes sobre 2 hosts: $((SECONDS - start)) s"
echo "Tiempo de cada parte (joblog de parallel):"
cut -f 2,4,9- "$work/lanzador/calificacion.log" | sed 's/env LC_ALL=C.UTF-8 build\/asignarprev-grade entregas //'
grade_once "$work/lanzador" una.json
compare "$work/lanzador/una.json" "$work/lanzador/clase.json" || fail "the merged verdicts differ from one run"

# One share graded again, as the recipe says, keeps its I/N and merges.
start=$SECONDS
recipe env SHARES=3 >"$work/out" 2>"$work/err" || fail "grading share 3 again failed: $(tail -n 3 "$work/err")"
echo "Parte 3/4 calificada de nuevo y unida: $((SECONDS - start)) s"
compare "$work/lanzador/una.json" "$work/lanzador/clase.json" >/dev/null || fail "after share 3 again they differ"

[ "$failures" -eq 0 ] && echo ok
