#!/usr/bin/env bash
# A downloaded gradebook that cannot be filled (a maximum other than the
# policy's, a column missing, rows of no submission of the folder) stops
# grade and merge before anything runs:
# status 2, one line that names the file, nothing written beside it.
# CARPETA in a command stands for the class folder.
#   bad_gradebook.sh GRADER
set -uo pipefail
grader=$1 folder=$(cd "$(dirname "$0")" && pwd)/entregas work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf 'Identifier,Full name,Grade,Maximum Grade\nParticipant 1,Ana,,9.00\n' >nueve.csv
printf 'Identifier,Full name\nParticipant 1,Ana\n' >sin_nota.csv
printf 'Student,ID,asignarPrev (1)\nPoints Possible,,9\n' >libro.csv
printf 'Identifier,Full name,Grade\nParticipant 7654321,Eva,\n' >otro.csv
printf 'veredictos:\n  correcta: 5\n' >ocho.yaml
printf '{"reference_ms": null, "jobs": 1, "judge_build": "b", "submissions": []}\n' >r.json

failures=0
while IFS='|' read -r file line args; do
    read -ra words <<<"$args"
    for i in "${!words[@]}"; do [ "${words[i]}" != CARPETA ] || words[i]=$folder; done
    "$grader" "${words[@]}" >out 2>err
    status=$?
    if [ "$status" -ne 2 ] || [ -s out ] || [ "$(cat err)" != "$line" ] || [ -e "${file%.csv}-notas.csv" ]; then
        echo "FAIL: $args gave status $status, out '$(cat out)', err '$(cat err)'"
        failures=$((failures + 1))
    fi
done <<'LIST'
nueve.csv|nueve.csv: Moodle califica sobre 9 y los puntos dan como máximo 10: iguale la nota máxima de la tarea y la de --puntos|CARPETA --moodle nueve.csv
nueve.csv|nueve.csv: Moodle califica sobre 9 y los puntos dan como máximo 8: iguale la nota máxima de la tarea y la de --puntos|merge r.json --puntos ocho.yaml --moodle nueve.csv
sin_nota.csv|sin_nota.csv: no es una hoja de calificación de Moodle: le falta la columna Grade|CARPETA --moodle sin_nota.csv
otro.csv|otro.csv: ninguna de sus filas es de una entrega de la carpeta (1 de Moodle, 1 de Canvas, 26 de ninguna): ¿es el archivo de otra plataforma o de otro curso?|CARPETA --moodle otro.csv
libro.csv|libro.csv: Canvas califica sobre 9 y los puntos dan como máximo 10: iguale la nota máxima de la tarea y la de --puntos|CARPETA --canvas libro.csv
LIST
[ "$failures" -eq 0 ] && echo ok
