#!/usr/bin/env bash
# Gradescope's run_autograder against its layout made in a temporary folder:
# the grader under source/, one submission (correct for the judge, failed by
# the extended checks: incorrecta, beside the student's own test driver,
# which is listed and not graded) and a policy file; results/results.json
# must hold the policy's score for the judge's part and one test per check. One judge run, against a given
# reference.
#   gradescope.sh GRADER RUN_AUTOGRADER
set -uo pipefail
grader=$1 run=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/source/build" "$root/submission"
ln -s "$grader" "$root/source/build/asignarprev-grade"
cp "$here/../solutions/entry_prev_written.c" "$root/submission/"
printf 'void asignarPrev(void *t, void **pv);\nint main(void) { asignarPrev(0, 0); return 0; }\n' \
    >"$root/submission/prueba_main.c"
printf 'extendidas:\n  incorrecta: 1\n' >"$root/source/puntos.yaml"

AUTOGRADER_ROOT=$root "$run" --ref 20000 --limite-tiempo 60 >"$root/out.txt" 2>&1 || {
    cat "$root/out.txt"
    echo "FAIL: run_autograder failed"
    exit 1
}
/usr/bin/python3 - "$root/results/results.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1], encoding="utf-8"))
tests = results["tests"]
want = [("Juez: pruebas y tiempo", 1, 7, "failed"), ("Pruebas extendidas", 0, 3, "failed")]
got = [(t["name"], t["score"], t["max_score"], t["status"]) for t in tests]
failures = []
if (results["score"], results["max_score"]) != (1, 10):
    failures.append(f"score {results['score']} of {results['max_score']}")
if got != want:
    failures.append(f"tests {got}")
if not results["output"].startswith("Entrega: entry_prev_written.c\nVeredicto: incorrecta"):
    failures.append(f"output {results['output']!r}")
if "prueba_main.c: define main" not in results["output"]:
    failures.append(f"the test driver beside the solution not listed as not graded: {results['output']!r}")
if "prev" not in tests[1]["output"]:
    failures.append(f"the extended checks' output {tests[1]['output']!r}")
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
PY
