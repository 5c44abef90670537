#!/usr/bin/env bash
# The similarity pass against two detectors that courses use, on a planted
# class of bench/similarity_class.py (STUDENTS files, SEED), with the
# README's example and asignar_prev.h as the course's code: ours
# (asignarprev-grade similitud), Debian's sim_c (similarity-tester, which
# cannot leave a base file out) and Dolos's library (@dodona/dolos-lib,
# installed by npm into DOLOS_DIR, outside the project, and given the base
# as its ignored file). Then 2,000 generated files through ours alone, timed.
#   similarity_peers.sh BUILD_DIR [STUDENTS] [SEED]
set -euo pipefail
build=$(cd "$1" && pwd) students=${2:-67} seed=${3:-39}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
dolos=${DOLOS_DIR:-$HOME/.cache/asignarprev-bench/dolos}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$here/similarity_class.py" "$work/class/entregas" --students "$students" --seed "$seed"
files=("$work"/class/entregas/*)
# The course's code as one file: the README's first C block and the header.
awk '/^```c$/ { inside = 1; next } /^```$/ && inside { exit } inside' "$root/README.md" >"$work/base.c"
cat "$root/tree/asignar_prev.h" >>"$work/base.c"

"$build/asignarprev-grade" similitud "$work/class/entregas" --umbral 1 --json "$work/ours.json" >/dev/null
python3 - "$work/ours.json" >"$work/ours.tsv" <<'PY'
import json, sys
for p in json.load(open(sys.argv[1]))["similarity"]["pairs"]:
    print("%s\t%s\t%f" % (p["a"], p["b"], p["score"]))
PY

# sim_c: "a consists for N % of b material", each way; a pair takes the larger.
(cd "$work/class/entregas" && sim_c -p -e -s -t1 -w200 ./*) |
    sed -n 's|^\./\([^ ]*\) consists for \([0-9]*\) % of \./\([^ ]*\) material.*|\1\t\3\t\2|p' |
    awk -F'\t' '{ printf "%s\t%s\t%.2f\n", $1, $2, $3 / 100 }' >"$work/sim_c.tsv"

if [ ! -d "$dolos/node_modules/@dodona/dolos-lib" ]; then
    mkdir -p "$dolos"
    (cd "$dolos" && npm init -y >/dev/null && npm install --no-audit --no-fund @dodona/dolos-lib >/dev/null)
fi
cat >"$dolos/pairs.mjs" <<'JS'
// Every pair's similarity by Dolos, the first argument the ignored file;
// the language is given: detected, Dolos keeps one extension of .c and .cpp.
import { Dolos } from "@dodona/dolos-lib";
import path from "node:path";
const [ignored, ...files] = process.argv.slice(2);
const report = await new Dolos({ language: "cpp" }).analyzePaths(files, ignored);
for (const pair of report.allPairs()) {
  console.log([path.basename(pair.leftFile.path), path.basename(pair.rightFile.path), pair.similarity].join("\t"));
}
JS
(cd "$dolos" && node pairs.mjs "$work/base.c" "${files[@]}") >"$work/dolos.tsv"

python3 "$here/similarity_peers.py" "$work/class/truth.tsv" ours="$work/ours.tsv" sim_c="$work/sim_c.tsv" \
    dolos="$work/dolos.tsv" --threshold ours=0.90

python3 "$here/similarity_class.py" "$work/big/entregas" --students 2000 --seed "$seed"
start=$(date +%s%N)
"$build/asignarprev-grade" similitud "$work/big/entregas" --json "$work/big.json"
echo "2000 files compared in $((($(date +%s%N) - start) / 1000000)) ms (wall, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
