#!/usr/bin/env bash
# The fixture folder graded end to end (fixture_grading.sh, into OUT): every
# verdict class with its case and, for the accepted ones, the extended
# checks' verdict, the default policy's mark and the students that a Moodle
# folder and a Canvas file name (Moodle's filled into its downloaded
# worksheet, beside it), the JSON report against its schema, the JUnit
# report through an XML parser, the gradebooks and the feedback texts
# written, and nothing left behind: no process, no temporary folder.
#   grade_fixture.sh OUT SCHEMA
set -uo pipefail
work=$1 schema=$2
here=$(cd "$(dirname "$0")" && pwd)
status=$(cat "$work/status" 2>/dev/null) || status="unknown: nothing graded"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$status" = 0 ] || fail "status $status"
/usr/bin/python3 "$here/check_report.py" "$schema" "$work/r.json" "$work/r.xml" \
    "$here/expected_verdicts.tsv" || fail "the reports differ"
xmllint --noout "$work/r.xml" || fail "the JUnit report is not well-formed XML"
[ "$(wc -l <"$work/r.csv")" -eq 28 ] || fail "the CSV report does not have 27 rows"
/usr/bin/python3 -c '
import csv, sys
moodle = list(csv.reader(open(sys.argv[1], encoding="utf-8")))
canvas = list(csv.reader(open(sys.argv[2], encoding="utf-8")))
assert [r[:6] for r in moodle] == [
    ["Identifier", "Full name", "Email address", "Status", "Grade", "Maximum Grade"],
    ["Participant 1234567", "Ana Perez", "ana@example.edu", "Submitted for grading", "0", "10.00"],
    ["Participant 7654321", "Eva Ruiz", "eva@example.edu", "No submission", "0", "10.00"]], moodle
assert moodle[1][6].startswith("<pre>Entrega: Ana Perez") and moodle[2][6].startswith("Sin entrega.<!-- asignarprev-grade "), moodle
assert canvas[2:] == [["perezana", "12345", "", "", "", "0"]], canvas' "$work/moodle-notas.csv" "$work/canvas.csv" ||
    fail "the gradebooks do not hold the one student of each platform"
cmp -s "$work/moodle.csv" "$work/moodle-descargada.csv" || fail "the downloaded worksheet was written over"
grep -qxF '  Participant 7654321, Eva Ruiz: sin entrega: 0' "$work/table.txt" ||
    fail "the table does not name the student without a submission"
grep -qF 'mi solucion con espacio.c: su nombre no es el de una descarga de Moodle' "$work/table.txt" ||
    fail "the table does not say why a submission has no row"
[ "$(ls "$work/textos" | wc -l)" -eq 27 ] || fail "the feedback texts are not one per submission"
grep -q '^sin_solucion: 2$' "$work/table.txt" || fail "the table does not count the classes"
! grep -q -- '--limite-tiempo' "$work/progress.txt" || fail "the limit is below what a correct run may use"
[ ! -s "$work/left.txt" ] || fail "left behind: $(cat "$work/left.txt")"
if [ "$failures" -ne 0 ]; then
    cat "$work/table.txt" "$work/progress.txt"
    exit 1
fi
echo ok
