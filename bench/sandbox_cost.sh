#!/usr/bin/env bash
# What the sandbox costs a judge run: ROUNDS gradings of the same folder of
# COPIES copies of the project's own solution, alternately sandboxed and
# with --sin-aislamiento, all against one given reference. Prints, per arm,
# the mean of the judges' benchmark times (time_ms: the user CPU time that
# the verdict rests on) and of their wall times, and the paired difference
# of the means, round by round.
#   bench/sandbox_cost.sh BUILD_DIR [COPIES] [ROUNDS]
set -euo pipefail

dir=$(realpath "$1")
copies=${2:-6} rounds=${3:-4}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 711 "$work"
for i in $(seq "$copies"); do
    mkdir -p "$work/entregas/copia$i"
    cp "$root/linking/asignar_prev.cpp" "$work/entregas/copia$i/solucion.cpp"
done

echo "carga antes: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) nucleos, $copies copias a la vez"
for round in $(seq "$rounds"); do
    for arm in aislada sin; do
        flag=()
        [ "$arm" = sin ] && flag=(--sin-aislamiento)
        "$dir/asignarprev-grade" "$work/entregas" --cache "" --ref 5000 -j "$copies" "${flag[@]}" \
            --json "$work/$arm$round.json" >/dev/null 2>&1
    done
done
/usr/bin/python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
def means(path):
    runs = [s for s in json.load(open(path))["submissions"] if s["verdict"] == "correcta"]
    if not runs:
        sys.exit(f"{path}: no correct run to measure (a loaded machine, or a limit?)")
    return statistics.mean(s["time_ms"] for s in runs), statistics.mean(s["wall_ms"] for s in runs)
diffs_time, diffs_wall = [], []
print("ronda  aislada: tiempo  real   |  sin: tiempo  real   |  diferencia tiempo  real")
for r in range(1, rounds + 1):
    (ta, wa), (ts, ws) = means(f"{work}/aislada{r}.json"), means(f"{work}/sin{r}.json")
    diffs_time.append((ta - ts) / ts * 100)
    diffs_wall.append(wa - ws)
    print(f"{r:5}  {ta:9.0f} ms {wa:6.0f} ms | {ts:9.0f} ms {ws:6.0f} ms | {diffs_time[-1]:+8.2f} % {wa - ws:+6.0f} ms")
print(f"media: tiempo {statistics.mean(diffs_time):+.2f} % (de {min(diffs_time):+.2f} a {max(diffs_time):+.2f}), "
      f"tiempo real {statistics.mean(diffs_wall):+.0f} ms por ejecucion")
PY
echo "carga despues: $(cut -d' ' -f1-3 /proc/loadavg)"
