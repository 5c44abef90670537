# Sourced by the tests that grade the fixture folder: sets work to a private
# folder, removed at exit, that the sandboxes' own users can pass through
# (under root each runs as a user of its own), with work/tmp for TMPDIR and
# work/entregas, a copy of the fixture with its links resolved, since the
# folder links rows of the catalogue and the grader follows no link.
work=$(mktemp -d)
chmod 711 "$work"
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
cp -rL "$(dirname "${BASH_SOURCE[0]}")/entregas" "$work/entregas"
