#!/usr/bin/env bash
# A compiler launcher: runs the compile COMMAND, then rewrites the depfile that
# it wrote (-MF FILE) so that every path under the build folder or the source
# folder is named relative to the build folder, where Ninja runs. Ninja's
# depfile reader ends a name at a quote or an apostrophe: under such a path it
# would record no header and rebuild every object on every build.
#   relative_depfile.sh SOURCE_DIR BINARY_DIR COMMAND...
set -euo pipefail
source_dir=$1 binary_dir=$2
shift 2
"$@"
depfile=
while [ $# -ge 2 ]; do
    [ "$1" = -MF ] && depfile=$2
    shift
done
[ -n "$depfile" ] && [ -f "$depfile" ] || exit 0

# Prints a path as the compiler writes it into a depfile, in make's quoting:
# $ doubled, a blank or # after a backslash.
depfile_form() {
    local path=${1//\$/\$\$}
    path=${path//#/\\#}
    path=${path//$'\t'/\\$'\t'}
    printf '%s' "${path// /\\ }"
}
build=$(depfile_form "$binary_dir")
source=$(depfile_form "$source_dir")
relative=$(depfile_form "$(realpath -m --relative-to="$binary_dir" "$source_dir")")
# Every name in a depfile follows a blank.
IFS= read -r -d '' text <"$depfile" || true
text=${text//" $build/"/" "}
text=${text//" $source/"/" $relative/"}
printf '%s' "$text" >"$depfile"
