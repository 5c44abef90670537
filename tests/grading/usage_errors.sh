#!/usr/bin/env bash
# Every usage error of asignarprev-grade and of its merge, and every report
# that cannot be written: status 2, nothing on standard output and one line
# on standard error, in Spanish, naming the argument or the file; --help in
# Spanish, naming merge.
#   usage_errors.sh GRADER
set -uo pipefail
grader=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/entregas"
echo "no es un informe" >"$work/texto.json"
echo '{"jobs": 1}' >"$work/objeto.json"
echo "int x;" >"$work/archivo.c"

failures=0
# row LINE ARG...: the grader given ARG... ends with status 2 and says LINE.
row() {
    local line=$1
    shift
    "$grader" "$@" >"$work/out" 2>"$work/err"
    local status=$?
    if [ "$status" -ne 2 ] || [ -s "$work/out" ] || [ "$(cat "$work/err")" != "$line" ] ||
        [ "$(wc -l <"$work/err")" -ne 1 ]; then
        echo "FAIL: $* gave status $status, out '$(cat "$work/out")', err '$(cat "$work/err")'"
        echo "      expected: $line"
        failures=$((failures + 1))
    fi
}
row "-j debe ser un número entero de 1 a 1024, no '0'" "$work/entregas" -j 0
row "-j debe ser un número entero de 1 a 1024, no 'abc'" "$work/entregas" -j abc
row "-j debe ser un número entero de 1 a 1024, no '99999999999999999999'" "$work/entregas" \
    -j 99999999999999999999
row "Falta el valor de --jobs" "$work/entregas" -j
row "--ref debe ser un número entero de 1 a 2147483647 ms, no '-5'" "$work/entregas" --ref -5
row "--limite-tiempo debe ser un número entero de 1 a 86400 s, no '1.5'" "$work/entregas" \
    --limite-tiempo 1.5
row "--shard debe ser I/N, con 1 <= I <= N: 3/2" "$work/entregas" --shard 3/2
row "Opción desconocida: --rapido" "$work/entregas" --rapido
row "Argumento de más: otra" "$work/entregas" otra
row "Falta el valor de --json" "$work/entregas" --json
row "La opción --junit aparece más de una vez; úsela una sola vez" "$work/entregas" --junit a.xml --junit b.xml
row "La opción --jobs aparece más de una vez; úsela una sola vez" "$work/entregas" -j 2 --jobs=3
echo -n "" >"$work/vacio.yaml"
row "$work/vacio.yaml: está vacío: escriba los puntos que cambian o no dé --puntos" "$work/entregas" --puntos "$work/vacio.yaml"
row "Falta la carpeta de entregas; vea asignarprev-grade --help"
row "La carpeta de entregas no puede ser un texto vacío" ""
row "$work/archivo.c es un archivo, no una carpeta" "$work/archivo.c"
row "No existe la carpeta de entregas: $work/no-existe" "$work/no-existe"
row "Faltan los informes JSON que unir" merge
row "No existe el informe $work/falta.json" merge "$work/falta.json"
row "$work/texto.json: no es JSON (error en el byte 2)" merge "$work/texto.json"
row "$work/objeto.json: no es un informe de asignarprev-grade: le falta un campo o uno tiene otro tipo" \
    merge "$work/objeto.json"
row "$work es una carpeta, no un informe" merge "$work"
row "Opción desconocida: --rapido" merge "$work/texto.json" --rapido
# A report that cannot be written is refused before anything is graded or
# read; --solo-comprobar makes the folders and grades nothing.
mkdir "$work/clase"
echo "int x;" >"$work/clase/a.c"
cannot="no se puede crear su carpeta, una parte de la ruta no es una carpeta"
row "No se puede escribir el informe $work/archivo.c/r.html: $cannot" "$work/clase" --html "$work/archivo.c/r.html"
row "No se puede escribir el informe $work: es una carpeta" "$work/clase" --json "$work"
row "No se puede escribir el registro $work: es una carpeta" "$work/clase" --registro "$work"
row "No se puede escribir la retroalimentación en $work/archivo.c/f: $cannot" "$work/clase" \
    --retroalimentacion "$work/archivo.c/f"
row "No se puede escribir el informe $work/archivo.c/r.csv: $cannot" merge "$work/texto.json" --csv "$work/archivo.c/r.csv"
if ! "$grader" "$work/clase" --solo-comprobar --html "$work/mis informes/r.html" >"$work/out" 2>"$work/err" ||
    [ -s "$work/out" ] || [ -s "$work/err" ] || [ ! -d "$work/mis informes" ] || [ -e "$work/mis informes/r.html" ]; then
    echo "FAIL: --solo-comprobar: $(cat "$work/out" "$work/err"), $(ls -A "$work")"
    failures=$((failures + 1))
fi

for help in --help "merge --help"; do
    # shellcheck disable=SC2086 # the words of the command line
    "$grader" $help >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 0 ] || [ -s "$work/err" ] || ! grep -q "^Uso: asignarprev-grade" "$work/out" ||
        grep -qiE 'usage|print|options|required|positional' "$work/out"; then
        echo "FAIL: $help gave status $status:"
        cat "$work/out" "$work/err"
        failures=$((failures + 1))
    fi
done
grep -q "asignarprev-grade merge INFORME.json" <("$grader" --help) || {
    echo "FAIL: --help does not name merge"
    failures=$((failures + 1))
}
[ "$failures" -eq 0 ] && echo ok
