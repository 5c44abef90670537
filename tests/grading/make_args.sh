#!/usr/bin/env bash
# ARGS and REPORTS through make: quotes honoured and nothing expanded. A
# quoted path with blanks reaches the grader whole, --cache "" and --cache ''
# keep nothing and make no folder, $HOME and * stay text, a pattern in
# REPORTS stands for its files, and a quote left open or JOBS=abc is one
# line with status 2, and so is make grade without a folder.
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

for empty in '""' "''"; do
    XDG_CACHE_HOME="$work/cache" run grade SUBMISSIONS="$work/entregas" JOBS=1 \
        ARGS="--ref 20000 --cache $empty --json \"$work/mis informes/g.json\"" ||
        fail "grade with --cache $empty: $(cat "$work/err")"
    grep -q '"verdict": "no_compila"' "$work/mis informes/g.json" || fail "--cache $empty: no verdict"
    [ ! -e "$work/cache" ] || fail "--cache $empty kept results in $(ls -A "$work/cache")"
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
[ "$failures" -eq 0 ] && echo ok
