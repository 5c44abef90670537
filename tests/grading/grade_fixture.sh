#!/usr/bin/env bash
# Grades the fixture folder end to end: every verdict class with its case
# and, for the accepted ones, the extended checks' verdict, the default
# policy's mark and the students that a Moodle folder and a Canvas file name
# (Moodle's filled into its downloaded worksheet, beside it),
# the JSON report against its schema, the JUnit report through an XML
# parser, the gradebooks and the feedback texts written, and nothing left
# behind: no process, no temporary folder.
#   grade_fixture.sh GRADER SCHEMA
set -uo pipefail
grader=$1 schema=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=fixture_copy.sh
source "$here/fixture_copy.sh"

# Moodle's worksheet as downloaded: Ana, who sent a folder, and Eva, who sent nothing.
printf '%s\n' 'Identifier,Full name,Email address,Status,Grade,Maximum Grade,Feedback comments' \
    'Participant 1234567,Ana Perez,ana@example.edu,Submitted for grading,,10.00,' \
    'Participant 7654321,Eva Ruiz,eva@example.edu,No submission,,10.00,' >"$work/moodle.csv"
cp "$work/moodle.csv" "$work/moodle-descargada.csv"
# The limit is over twice what a correct run may use (the grader warns below
# 1.8 times the project's own CPU: 3.3 to 4.1 s here, loaded or not; the
# slow one's round is cut about as far past its reference), and
# loops_forever.c burns it whole. Only CPU counts against a run that runs:
# waiting for a core is no reason to end it.
TMPDIR="$work/tmp" "$grader" "$work/entregas" --cache "" --limite-tiempo 15 --json "$work/r.json" \
    --junit "$work/r.xml" --csv "$work/r.csv" --moodle "$work/moodle.csv" --canvas "$work/canvas.csv" \
    --retroalimentacion "$work/textos" >"$work/table.txt" 2>"$work/progress.txt" </dev/null
status=$?

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$status" -eq 0 ] || fail "status $status"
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
[ -z "$(ls -A "$work/tmp")" ] || fail "left behind: $(ls -A "$work/tmp")"
! pgrep -f "$work" >/dev/null || fail "processes left: $(pgrep -af "$work")"
if [ "$failures" -ne 0 ]; then
    cat "$work/table.txt" "$work/progress.txt"
    exit 1
fi
echo ok
