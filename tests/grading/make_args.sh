#!/usr/bin/env bash
# ARGS and REPORTS through make: quotes honoured and nothing expanded. A
# quoted path with blanks reaches the grader whole, --cache "" and --cache ''
# keep nothing and make no folder, last word or not, $HOME and * stay text,
# a pattern in REPORTS stands for its files, and a quote left open or
# JOBS=abc is one line with status 2, and so is make grade without a folder
# and make judge without a solution file or with arguments it does not take,
# and an option that the grader does not know:
# refused before anything is built (a build folder that is not there stays
# so), and a report that cannot be written before anything is graded.
#   make_args.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1 build_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mis partes" "$work/mis informes" "$work/entregas"
/usr/bin/python3 "$here/make_big_report.py" 4 "$work/mis partes/parte 1.json"
echo "void asignarPrev(void) { no compila }" >"$work/entregas/roto.c"
before=$(ls -A "$source_dir")

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$source_dir" BUILD_DIR="$build_dir" "$@" \
    >"$work/out" 2>"$work/err"; }

run merge REPORTS="\"$work/mis partes/\"*.json" \
    ARGS="--html \"$work/mis informes/r.html\" --csv '$work/mis informes/\$HOME *.csv'" ||
    fail "merge through make: $(cat "$work/err")"
[ -s "$work/mis informes/r.html" ] || fail "no report at the quoted path: $(ls -A "$work/mis informes")"
[ -s "$work/mis informes/\$HOME *.csv" ] || fail "\$HOME or * was expanded: $(ls -A "$work/mis informes")"

json="\"$work/mis informes/g.json\""
for args in "--cache \"\" --json $json" "--cache '' --json $json" "--json $json --cache \"\"" "--json $json --cache ''"; do
    rm -f "$work/mis informes/g.json"
    XDG_CACHE_HOME="$work/cache" run grade SUBMISSIONS="$work/entregas" JOBS=1 ARGS="--ref 20000 $args" ||
        fail "grade with $args: $(cat "$work/err")"
    grep -q '"verdict": "no_compila"' "$work/mis informes/g.json" || fail "$args: no verdict"
    [ ! -e "$work/cache" ] || fail "$args kept results in $(ls -A "$work/cache")"
done
[ "$(ls -A "$source_dir")" = "$before" ] || fail "left in the project: $(ls -A "$source_dir")"

# usage LINE MAKE-ARGUMENT...: make stops (status 2, whatever the recipe's)
# with the line.
usage() {
    local line=$1
    shift
    run "$@"
    local status=$?
    if [ "$status" -ne 2 ] || ! grep -qxF -- "$line" "$work/err"; then
        fail "make $* gave status $status and $(cat "$work/err")"
    fi
}
usage "ARGS tiene una comilla sin cerrar: --html \"a b" merge REPORTS=x.json ARGS='--html "a b'
usage "-j debe ser un número entero de 1 a 1024, no 'abc'" grade SUBMISSIONS="$work/entregas" JOBS=abc
usage "-j debe ser un número entero de 1 a 1024, no '0'" grade SUBMISSIONS="$work/entregas" JOBS=0
usage 'Uso: make grade SUBMISSIONS=carpeta [JOBS=N] [ARGS="opciones del calificador"]' grade SUBMISSIONS=
fresh="$work/sin compilar"
usage "-j debe ser un número entero de 1 a 1024, no '0'" grade SUBMISSIONS="$work/entregas" JOBS=0 BUILD_DIR="$fresh"
usage "Uso: make judge SOLUTION=ruta/al/archivo.c" judge BUILD_DIR="$fresh"
usage "No existe el archivo de solucion: $work/no.c" judge SOLUTION="$work/no.c" BUILD_DIR="$fresh"
usage "La solucion debe ser un archivo .c, .cpp, .cc o .cxx: $work/out" judge SOLUTION="$work/out" BUILD_DIR="$fresh"
usage "make judge solo toma ARGS='--limite-tiempo N', con N un número entero de 1 a 86400: --limite-tiempo 0" \
    judge SOLUTION="$work/entregas/roto.c" ARGS="--limite-tiempo 0" BUILD_DIR="$fresh"
usage "make extra solo toma ARGS='--semilla N', con N un número entero de 0 a 999999999: --rapido" \
    extra ARGS="--rapido" BUILD_DIR="$fresh"
usage "Opción desconocida: --puntoss" grade SUBMISSIONS="$work/entregas" ARGS="--cache '' --puntoss p.yaml" \
    BUILD_DIR="$fresh"
usage "Opción desconocida: --rapido" merge REPORTS=x.json ARGS="--html --rapido.html --rapido" BUILD_DIR="$fresh"
[ ! -e "$fresh" ] || fail "a usage error built in $fresh"
# The grader, built already, refuses its own usage errors and a report that
# cannot be written before grading anything.
touch "$work/archivo"
usage "No se puede escribir el informe $work/archivo/r.html: no se puede crear su carpeta, una parte de la ruta no es una carpeta" \
    grade SUBMISSIONS="$work/entregas" ARGS="--html \"$work/archivo/r.html\""
usage "Opción desconocida: --rapido" grade SUBMISSIONS="$work/entregas" ARGS="--rapido"
[ "$failures" -eq 0 ] && echo ok
