#!/usr/bin/env bash
# A class folder built to break the grader: names that a spreadsheet or a
# terminal would take for commands, links to / and to a folder elsewhere, a
# link loop, a dangling link, a pipe named like a solution, a hard link to a
# file that only its owner may read and a sparse file of 1 GiB. The grading
# ends with status 0; every link, the pipe and the large file is its own
# sin_solucion and nothing outside the folder is graded or shown; the CSV cells are no formulas; the
# table, the progress and the CSV hold no control character; each cached
# result is kept under the hash of its own file's bytes.
#   hostile_folder.sh GRADER
set -uo pipefail
grader=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
class="$work/clase"
mkdir -p "$class" "$work/fuera"
esc=$(printf '\033')
# Two files that do not compile, so that no judge runs: the compiler's log
# names them.
printf 'no compila\n' >"$class/=HYPERLINK(1).c"
printf 'tampoco\n' >"$class/${esc}[2Jrojo.c"
printf 'void asignarPrev(void) {}\n' >"$work/fuera/sol.c"
ln -s / "$class/raiz"
ln -s "$work/fuera" "$class/otra"
ln -s bucle "$class/bucle"
ln -s /no/existe.c "$class/colgante.c"
ln -s ../fuera/sol.c "$class/subir.c"
mkfifo "$class/tuberia.c"
(umask 077 && printf 'linea secreta\n' >"$work/fuera/secreto.c")
ln "$work/fuera/secreto.c" "$class/enlazado.c"
truncate -s 1G "$class/grande.c"

"$grader" "$class" --ref 5000 --limite-tiempo 5 --cache "$work/cache" --json "$work/r.json" \
    --csv "$work/r.csv" >"$work/table.txt" 2>"$work/progress.txt" </dev/null
status=$?

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$status" -eq 0 ] || fail "status $status"
/usr/bin/python3 - "$work/r.json" <<'PY' || fail "the JSON report is wrong"
import json, sys
got = {s["name"]: (s["verdict"], s["diagnostic"]) for s in json.load(open(sys.argv[1]))["submissions"]}
linked = "es un enlace simbólico, que no se sigue"
want = {"=HYPERLINK(1).c": "no_compila", "\x1b[2Jrojo.c": "no_compila", "raiz": "sin_solucion",
        "otra": "sin_solucion", "bucle": "sin_solucion", "colgante.c": "sin_solucion",
        "subir.c": "sin_solucion", "tuberia.c": "sin_solucion", "enlazado.c": "sin_solucion",
        "grande.c": "sin_solucion"}
bad = [n for n in set(got) | set(want) if got.get(n, ("", ""))[0] != want.get(n)]
bad += [n for n in ("raiz", "otra", "bucle", "colgante.c", "subir.c") if got[n][1] != linked]
bad += [n for n in ("tuberia.c",) if got[n][1] != "no es un archivo regular"]
bad += [n for n, why in (("enlazado.c", "tiene 2 enlaces fisicos: un archivo con otros nombres no se lee"),
                         ("grande.c", "mide 1073741824 bytes, más que el límite de 16 MiB de un archivo"))
        if got[n][1] != why]
if bad:
    print("wrong:", bad, got)
    sys.exit(1)
PY
grep -q "^\"'=HYPERLINK(1).c\",no_compila," "$work/r.csv" || fail "the CSV cell of =HYPERLINK is a formula"
for file in table.txt progress.txt r.csv; do
    ! LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$work/$file") || fail "$file holds control characters"
done
! grep -rqF 'linea secreta' "$work/r.json" "$work/r.csv" "$work/table.txt" "$work/cache" ||
    fail "the hard link's secret reached the reports"
grep -qF '\x1b[2Jrojo.c' "$work/table.txt" || fail "the table does not show the escaped name"
for file in "$class/=HYPERLINK(1).c" "$class/${esc}[2Jrojo.c"; do
    sum=$(sha256sum <"$file" | cut -c1-64)
    ls "$work/cache/$sum-"*.json >/dev/null 2>&1 || fail "no result kept under the hash of $file"
done
if [ "$failures" -ne 0 ]; then
    cat "$work/table.txt" "$work/progress.txt"
    exit 1
fi
echo ok
