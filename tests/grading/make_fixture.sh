#!/usr/bin/env bash
# Builds in DIR the folder of submissions that the grading tests grade: rows
# of the catalogue, hostile submissions and the odd shapes of an export.
#   make_fixture.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
catalogue="$here/../solutions"
dir=$1
mkdir -p "$dir"
for file in preorder.c morris.c iterative_stack.cpp quadratic.c exits_early.c start_overwritten.c; do
    cp "$catalogue/$file" "$dir/"
done
cp "$here"/hostile/* "$dir/"
cp "$catalogue/no_prev.c" "$dir/mi solucion con espacio.c"
mkdir -p "$dir/dos archivos" "$dir/vacia" "$dir/alumno/entrega"
cp "$catalogue/preorder.c" "$dir/dos archivos/a.c"
cp "$catalogue/postorder.c" "$dir/dos archivos/b.c"
echo "no entregue nada" >"$dir/vacia/leeme.txt"
cp "$catalogue/pv_not_updated.c" "$dir/alumno/entrega/solucion.c"
