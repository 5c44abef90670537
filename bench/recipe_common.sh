# What both recipe benchmarks share, sourced by them: the fixture class, a
# copy of the project as the docs build it, and the record-by-record
# comparison of a merged report with one run.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The grading's own arguments: a given reference, so that every shard and
# the one run judge against the same time, and fewer judges at once, so that
# the shards of several hosts share this machine.
reference_ms=20000
export LC_ALL=C.UTF-8

# need_root WHAT: ends the benchmark, saying why, unless it runs as root.
need_root() {
    [ "$(id -u)" -eq 0 ] && return
    echo "$(basename "$0") $1: hay que ejecutarlo como root" >&2
    exit 2
}

# make_class DIR: a small class with one submission of most verdict classes,
# a name with a blank, a subfolder of a platform's export, one with two files
# and a compile error whose message quotes a name, as the locale says.
make_class() {
    local dir=$1
    mkdir -p "$dir"
    for file in preorder.c postorder.c no_prev.c pv_not_updated.c label_changed.c child_detached.c \
        morris.c exits_early.c circular.c depth_limited.c iterative_stack.cpp; do
        cp "$root/tests/solutions/$file" "$dir/"
    done
    cp -rL "$root/tests/grading/entregas/"{does_not_compile.c,own_clock.c,"mi solucion con espacio.c",alumno,"dos archivos"} \
        "$dir/"
    printf '#include "asignar_prev.h"\nvoid asignarPrev(Node *t, Node **pv) { *pv = y; }\n' \
        >"$dir/sin_declarar.c"
}

# copy_project DIR: the project's files, as a clone of this work tree would have them.
copy_project() {
    mkdir -p "$1"
    git -C "$root" ls-files -z --cached --others --exclude-standard | rsync -a --from0 --files-from=- "$root/" "$1/"
}

# grade_once DIR JSON: the whole class graded in one run, in DIR's copy of the project.
grade_once() {
    local start=$SECONDS
    (cd "$1" && build/asignarprev-grade entregas --ref "$reference_ms" -j 4 --cache "" --json "$2" \
        >/dev/null 2>&1)
    echo "Una sola ejecucion: $((SECONDS - start)) s"
}

# compare ONE MERGED: prints both verdicts of every record and fails unless
# each record (verdict, case, diagnostic, extended checks) is the same; the
# diagnostic of sospechosa quotes the times measured, and is left out.
compare() {
    /usr/bin/python3 - "$1" "$2" <<'PY'
import json, sys
one, merged = (json.load(open(path)) for path in sys.argv[1:3])
keys = ("verdict", "case", "diagnostic", "extra_verdict")
def record(s):
    return tuple(None if k == "diagnostic" and s["verdict"] == "sospechosa" else s[k] for k in keys)
rows = {s["name"]: [record(s), None] for s in one["submissions"]}
for s in merged["submissions"]:
    rows.setdefault(s["name"], [None, None])[1] = record(s)
same = 0
print("%-28s %-20s %-20s %s" % ("entrega", "una ejecucion", "unidas", "igual"))
for name in sorted(rows):
    a, b = rows[name]
    same += a == b
    print("%-28s %-20s %-20s %s" % (name[:28], a[0] if a else "-", b[0] if b else "-",
                                    "si" if a == b else "NO"))
print("%d de %d registros iguales; informe unido parcial: %s" % (same, len(rows), merged["partial"]))
sys.exit(0 if same == len(rows) and not merged["partial"] else 1)
PY
}
