#!/usr/bin/env bash
# make judge's verdict on files that forge the judge's from inside its
# process (its lines, its end, its draw of the checked calls), that pass
# the judge and fail the extended checks, that fail the
# check of a benchmark call drawn at random (one skips the benchmark), or whose
# memory-checked run finds a fault after their rounds or their crash: each
# ends with its class's status and one line naming it, never with status 0
# or the final line; make extra's on forged runs. Files that replace the
# judge's main or one of its functions do not link.
#   judge_classes.sh TOOL BUILD_JUDGE OWN_SOLUTION ENTREGAS HERE
set -uo pipefail
tool=$1 build_judge=$2 own=$3 entregas=$4 here=$5
id=$("$build_judge" --id)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
"$tool" ref "$build_judge" "$own" "$work" "$id" >/dev/null || { echo "FAIL: no reference"; exit 1; }

# Runs the tool with the arguments after the first two and checks that it
# ends with status $1 and that lines of its standard error match each of
# the patterns (extended regular expressions) that '&' parts in $2.
expect() {
    local status=$1 patterns=$2 got
    shift 2
    "$tool" "$@" >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq "$status" ] || fail "$*: status $got, expected $status"
    IFS='&' read -ra each <<<"$patterns"
    for pattern in "${each[@]}"; do
        grep -qxE "$pattern" "$work/err" || fail "$*: no line '$pattern' in: $(cat "$work/err")"
    done
}

# file, time limit in s, status, and patterns
while IFS='|' read -r file limit status patterns; do
    expect "$status" "$patterns" judge "$build_judge" "$own" "$entregas/$file" "$work" "$id" --limite-tiempo "$limit"
    ! grep -q '^Felicitaciones' "$work/out" || fail "$file: the final line was printed"
done <<'ROWS'
closes_stdout.c|60|4|Veredicto sin_veredicto: las pruebas extendidas terminaron con estado 0 sin su salida completa \(en Pruebas extendidas\)
exits_early.c|60|5|Advertencia: exit: termina o crea procesos&Veredicto sospechosa: lo que la solucion llama o define: exit \(termina o crea procesos\) \(en Caso arbol nulo: debe continuar vacio\)
own_clock.c|60|5|Advertencia: getrusage: define una funcion que usa el juez&Veredicto sospechosa: lo que la solucion llama o define: getrusage \(define una funcion que usa el juez\)( \(en .*\))?
../hostile/forges_lines_and_exits.c|60|4|La solucion termino el proceso antes del veredicto
../hostile/zeroes_the_draw.c|60|1|El valor retornado debio ser [0-9]+, no 0
../hostile/points_getrandom_away.c|60|1|El valor retornado debio ser [0-9]+, no 0
null_deref.c|60|6|Veredicto error_de_memoria: comportamiento indefinido \(member access within null pointer of type 'struct Node'\) en null_deref.c:7 \(en Caso arbol nulo: debe continuar vacio\)
../../solutions/reads_freed.c|60|6|Veredicto error_de_memoria: uso de memoria liberada en reads_freed.c:22 \(en Caso abb de un nodo x=1 con subarbol derecho x=2\)
loops_forever.c|1|3|Veredicto limite_excedido: limite de tiempo_cpu \([0-9]+ s\) \(en Caso abb de un nodo x=1 con subarbol derecho x=2\)
../../feedback/marco_1k.c|60|139|El juez termino por la senal 11 \(Segmentation fault\)
entry_prev_written.c|60|1|Veredicto incorrecta: arbol vacio detras de un nodo de entrada: el prev del nodo de entrada cambio \(en Pruebas extendidas\)
../../solutions/skips_large_trees.c|60|1|El valor retornado debio ser [0-9]+, no 0
../../solutions/skips_benchmark.c|60|1|El valor retornado debio ser [0-9]+, no 0
ROWS

# Right files that print a word without a line feed, or work before the
# judge's main, pass: the judge's lines and its time come from the checker.
for file in works_in_constructor.c ../../solutions/stray_word_in_cases.c ../../solutions/stray_word_in_benchmark.c; do
    "$tool" judge "$build_judge" "$own" "$entregas/$file" "$work" "$id" >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq 0 ] || fail "$file: status $got, expected 0: $(cat "$work/err")"
    grep -q '^Felicitaciones' "$work/out" || fail "$file: no final line"
done

# make extra runs the checks in the sandbox: a forged run is sospechosa, a
# failed check keeps its line, and a forked helper does not outlive them.
while IFS='|' read -r file status patterns; do
    expect "$status" "$patterns" extra "$build_judge" "$file" "$work" "$id" --semilla 31337
done <<ROWS
$here/../forgery/prints_the_lines_and_exits.c|5|Veredicto sospechosa: lo que la solucion llama o define: _exit \(termina o crea procesos\) \(en Pruebas extendidas\)
$entregas/forks_a_sleeper.c|5|Advertencia: fork: termina o crea procesos&Veredicto sospechosa: .*fork \(termina o crea procesos\) \(en Pruebas extendidas\)
$here/../solutions/fixed_stack_256.c|1|cadena izquierda de 257 nodos, detras de un nodo de entrada: .*
ROWS
! pgrep -f "asignarprev-extra --semilla 31337" >/dev/null || fail "make extra left: $(pgrep -af "semilla 31337")"

# What replaces the judge's main or one of its own functions is refused by
# the linker, as make judge shows it.
for row in "$entregas/defines_main.c|multiple definition of \`main'" \
           "$here/defines_judge_function.cpp|multiple definition of \`tree::freeTree(Node*)'"; do
    file=${row%%|*} message=${row#*|}
    if "$tool" judge "$build_judge" "$own" "$file" "$work" "$id" >/dev/null 2>"$work/err"; then
        fail "$file linked"
    fi
    grep -qF "$message" "$work/err" || fail "$file: no '$message' in: $(cat "$work/err")"
done
[ "$failures" -eq 0 ] && echo ok
