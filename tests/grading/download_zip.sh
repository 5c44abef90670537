#!/usr/bin/env bash
# A Moodle download zip of 30 student folders given as the folder of
# submissions: one with the student's own test driver beside the solution,
# one with a zip inside, one with a zip bomb, one with a link, entries named
# to leave the folder (`../../x.c`, and one deep enough to reach /). It
# grades with status 0, each folder as it should, the names as the zip
# holds them, and nothing is written outside the grading's temporary folder
# (TMPDIR here) but the report asked for; that folder is gone at the end.
# The zips are made here; the solutions fail their first cases, so that
# only the wiring costs time.
#   download_zip.sh GRADER
set -uo pipefail
grader=$1 work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/tmp" "$work/in" "$work/out"
cd "$work/in" || exit 1
python3 - <<'PY'
import io, zipfile
wrong = b'#include "asignar_prev.h"\nvoid asignarPrev(Node *t, Node **pv) { (void)t; (void)pv; }\n'
driver = b'#include "asignar_prev.h"\n#include <stddef.h>\nint main(void) { Node *p = NULL; asignarPrev(NULL, &p); return 0; }\n'
def folder(name, i): return f"{name}_{1000000 + i}_assignsubmission_file_/"
inner = io.BytesIO()
with zipfile.ZipFile(inner, "w") as z: z.writestr("mi entrega/sol.c", wrong)
bomb = io.BytesIO()
with zipfile.ZipFile(bomb, "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("sol.c", "w") as f:
        for _ in range(64): f.write(bytes(1 << 20))
with zipfile.ZipFile("descarga.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(folder("Con Prueba", 1) + "sol.c", wrong)
    z.writestr(folder("Con Prueba", 1) + "prueba_main.c", driver)
    z.writestr(folder("Con Zip", 2) + "entrega.zip", inner.getvalue())
    z.writestr(folder("Bomba", 3) + "bomba.zip", bomb.getvalue())
    link = zipfile.ZipInfo(folder("Enlace", 4) + "sol.c")
    link.external_attr = 0o120777 << 16
    z.writestr(link, "/etc/passwd")
    z.writestr(folder("Álvaro Núñez", 5) + "solución.c", wrong)
    for i in range(6, 31): z.writestr(folder(f"Estudiante {i}", i) + "sol.c", wrong)
    z.writestr("../../x.c", wrong)
    z.writestr("../" * 40 + "x.c", wrong)
PY
touch "$work/marca"
sleep 1
TMPDIR=$work/tmp "$grader" "$work/in/descarga.zip" --cache "" --json "$work/out/r.json" >"$work/table" 2>"$work/err"
status=$?
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
[ "$status" -eq 0 ] || fail "status $status: $(tail -3 "$work/err")"
python3 - "$work/out/r.json" <<'PY' || fail "the report's verdicts"
import json, sys
records = {r["name"]: r for r in json.load(open(sys.argv[1]))["submissions"]}
def folder(name, i): return f"{name}_{1000000 + i}_assignsubmission_file_"
expected = {
    folder("Con Prueba", 1): ("incorrecta", None),
    folder("Con Zip", 2): ("incorrecta", None),
    folder("Bomba", 3) + "/bomba.zip/sol.c": ("sin_solucion", "descomprime más de 16 MiB, el límite de un archivo"),
    folder("Enlace", 4) + "/sol.c": ("sin_solucion", "es un enlace o un dispositivo, que no se desempaqueta"),
    folder("Álvaro Núñez", 5): ("incorrecta", None),
    "../../x.c": ("sin_solucion", "su ruta sale de la carpeta: no se desempaqueta"),
    "../" * 40 + "x.c": ("sin_solucion", "su ruta sale de la carpeta: no se desempaqueta"),
}
for i in range(6, 31): expected[folder(f"Estudiante {i}", i)] = ("incorrecta", None)
assert sorted(records) == sorted(expected), sorted(set(records) ^ set(expected))
for name, (verdict, diagnostic) in expected.items():
    r = records[name]
    assert r["verdict"] == verdict, (name, r["verdict"], r["diagnostic"])
    assert diagnostic is None or r["diagnostic"] == diagnostic, (name, r["diagnostic"])
assert records[folder("Con Prueba", 1)]["ungraded_files"] == ["prueba_main.c: define main"]
assert records[folder("Álvaro Núñez", 5)]["student"] == "Álvaro Núñez"
PY
grep -q 'descomprime más de 16 MiB, el límite de un archivo$' "$work/table" || fail "the table does not name the bomb"
# Nothing new outside the temporary folder but the report; nothing left in it.
changed=$(find "$work" -newer "$work/marca" ! -path "$work" ! -path "$work/tmp" ! -path "$work/tmp/*" ! -path "$work/out" \
    ! -path "$work/out/r.json" ! -path "$work/table" ! -path "$work/err")
[ -z "$changed" ] || fail "written outside the temporary folder: $changed"
[ -z "$(ls -A "$work/tmp")" ] || fail "left in the temporary folder: $(ls -A "$work/tmp")"
for escaped in /x.c "$work/x.c" "$work/in/x.c" "$(dirname "$work")/x.c"; do
    [ ! -e "$escaped" ] || fail "an entry escaped to $escaped"
done
[ "$failures" -eq 0 ] && echo ok
