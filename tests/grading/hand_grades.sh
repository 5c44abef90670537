#!/usr/bin/env bash
# A Moodle worksheet that a person grades by hand in six rows is filled
# again twice, and once more passed as the download: the six rows' Grade and
# Feedback comments stay byte for byte as entered, the terminal names them,
# the grader's own rows are written again, and --reemplazar-notas replaces
# them; the worksheet's submission times make the late ones lose what a
# policy says. merge fills the gradebooks as a grading does, from a report
# of ten students (every second one left to a person), without running a
# judge.
#   hand_grades.sh GRADER
set -uo pipefail
grader=$1 work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
python3 - <<'PY'
import csv, json
fields = {"name": None, "verdict": None, "overhead_pct": None, "time_ms": None, "cpu_ms": None, "wall_ms": None,
          "status": None, "signal": None, "limit": None, "case": None, "diagnostic": None, "extra_lines": 0,
          "warnings": [], "compile_log": None, "extra_verdict": None, "extra_diagnostic": None, "link_ratio": None,
          "growth_exponent": None, "extra_output": [], "reference_ms": None, "machine": "m"}
records = []
with open("hoja.csv", "w", newline="") as sheet:
    rows = csv.writer(sheet, lineterminator="\r\n")
    rows.writerow(["Identifier", "Full name", "Email address", "Status", "Grade", "Maximum Grade",
                   "Grade can be changed", "Last modified (submission)", "Last modified (grade)", "Feedback comments"])
    for i in range(10):
        name = f"Estudiante {i}_{1000000 + i}_assignsubmission_file_"
        review = i % 2 == 0
        records.append(dict(fields, name=name, verdict="sospechosa" if review else "correcta",
                            extra_verdict=None if review else "correcta", mark=None if review else 10,
                            max_mark=10, mark_note="debe revisarla una persona" if review else None))
        rows.writerow([f"Participant {1000000 + i}", f"Estudiante {i}", f"e{i}@example.edu", "Submitted for grading",
                       "", "10.00", "Yes", f"Monday, 4 January 2027, {i + 1}:00 PM", "-", ""])
json.dump({"reference_ms": None, "jobs": 1, "judge_build": "b", "submissions": records}, open("r.json", "w"))
PY
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
"$grader" merge r.json --moodle hoja.csv >out 2>err || fail "first filling: $(cat err)"
cp hoja-notas.csv primera.csv
# A person grades the five rows left to them and changes one the grader
# marked, with comments in two of them; Moodle's own form of a grade too.
python3 - <<'PY'
import csv
rows = list(csv.reader(open("hoja-notas.csv", newline="")))
hand = {1: ("7", None), 3: ("6,5", "Revisado: usa \"fork\",\r\nsin mala fe."), 5: ("8.00", None), 7: ("0", None),
        9: ("9", "<p>Copia <b>parcial</b></p>"), 2: ("4", None)}
for row, (grade, comment) in hand.items():
    rows[row][4] = grade
    if comment is not None: rows[row][9] = comment
csv.writer(open("hoja-notas.csv", "w", newline=""), lineterminator="\r\n").writerows(rows)
csv.writer(open("a_mano.csv", "w", newline=""), lineterminator="\r\n").writerows(
    [[str(row), rows[row][4], rows[row][9]] for row in sorted(hand)])
PY
same_hand_rows() {
    python3 - "$1" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
first = list(csv.reader(open("primera.csv", newline="")))
for row, grade, comment in csv.reader(open("a_mano.csv", newline="")):
    if rows[int(row)][4] != grade or rows[int(row)][9] != comment: sys.exit(f"row {row} changed: {rows[int(row)]}")
for row in (4, 6, 8, 10):
    if rows[row] != first[row]: sys.exit(f"the grader's row {row} changed")
PY
}
for grading in 1 2; do
    "$grader" merge r.json --moodle hoja.csv >out 2>err || fail "grading $grading: $(cat err)"
    same_hand_rows hoja-notas.csv || fail "grading $grading lost a row entered by hand"
    grep -qx 'hoja-notas.csv: 6 filas puestas a mano quedan como estaban (--reemplazar-notas las reemplaza):' out ||
        fail "grading $grading does not name the rows kept: $(cat out)"
    grep -qx '  Participant 1000002, Estudiante 2: nota 6,5 (esta calificación da revisar)' out ||
        fail "grading $grading does not name row 3 (Estudiante 2): $(cat out)"
    grep -qx '  Participant 1000001, Estudiante 1: nota 4 (esta calificación da 10)' out ||
        fail "grading $grading does not name row 2: $(cat out)"
done
cp hoja-notas.csv revisada.csv
"$grader" merge r.json --moodle revisada.csv >out 2>err || fail "the reviewed sheet as the download: $(cat err)"
same_hand_rows revisada-notas.csv || fail "the reviewed sheet as the download lost a row entered by hand"
grep -q '^revisada-notas.csv: 6 filas puestas a mano' out || fail "the reviewed sheet's rows are not named"
"$grader" merge r.json --moodle hoja.csv --reemplazar-notas >out 2>err || fail "replacing: $(cat err)"
cmp -s hoja-notas.csv primera.csv || fail "--reemplazar-notas does not write the grader's rows"
# The worksheet's submission times against a policy's deadline: students 4
# to 9 handed in one to six hours late, and those marked lose one point.
printf 'retraso:\n  plazo: 2027-01-04 16:00\n  por_dia: 1\n' >retraso.yaml
cp hoja.csv tarde.csv
"$grader" merge r.json --moodle tarde.csv --puntos retraso.yaml --json tarde.json >out 2>err || fail "late: $(cat err)"
python3 - <<'PY' || fail "the late submissions' records"
import csv, json
records = json.load(open("tarde.json"))["submissions"]
late = {r["name"].split("_")[0]: (r["late_seconds"], r["late_penalty"], r["mark"]) for r in records if r["late"]}
assert late == {f"Estudiante {i}": ((i - 3) * 3600, 1 if i % 2 else None, 9 if i % 2 else None) for i in range(4, 10)}, late
rows = list(csv.reader(open("tarde-notas.csv", newline="")))
assert rows[6][4] == "9" and "\nRetraso: entregada 2 h tarde; pierde 1 punto\n" in rows[6][9], rows[6]
PY
grep -qx '6 entregas tardías:' out || fail "the table does not list the late ones: $(cat out)"
grep -qx '  Estudiante 5_1000005_assignsubmission_file_: entregada 2 h tarde; pierde 1 punto' out ||
    fail "the table does not say how late: $(cat out)"
# A gradebook of another platform or course stops before anything is written.
printf 'Student,ID,asignarPrev (1)\r\nPoints Possible,,10\r\nAna,12345,\r\n' >canvas.csv
"$grader" merge r.json --canvas canvas.csv >out 2>err
status=$?
line='canvas.csv: ninguna de sus filas es de una entrega de la carpeta (0 de Canvas, 10 de Moodle, 0 de ninguna): ¿es el archivo de otra plataforma o de otro curso?'
[ "$status" -eq 2 ] && [ "$(cat err)" = "$line" ] && [ ! -e canvas-notas.csv ] ||
    fail "another platform's gradebook: status $status, '$(cat err)'"
[ "$failures" -eq 0 ] && echo ok
