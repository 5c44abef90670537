#!/bin/sh
# Installs a build's judge kit: asignarprev-build-judge with its header and
# archives, copied into BUILD/kits/CONTENT (the kit's own --contenido), which
# appears whole by a rename and never changes after. Then the link
# BUILD/asignarprev-build-judge, the one name of the build's kit, is pointed
# at it by a rename too. A grading or make judge holds a shared lock (flock)
# on the kit folder it started with until it ends, so the build's next
# archives never reach it; an older kit is removed only once its lock can be
# taken exclusively.
#   install_kit.sh BUILD_DIR SCRIPT HEADER ARCHIVE...
set -eu
build=$1 script=$2 header=$3
shift 3
kits="$build/kits"
mkdir -p "$kits"
# One install at a time in a build folder: each removes only kits older than
# the one it installed.
exec 9>"$kits/.install"
flock 9
# What an install or a removal killed midway left: no other runs now.
rm -rf "$kits"/.new.* "$kits"/.old.*

new=$(mktemp -d "$kits/.new.XXXXXX")
chmod 755 "$new"
trap 'rm -rf "$new"' EXIT
mkdir "$new/include" "$new/archives"
cp -- "$script" "$new/asignarprev-build-judge"
cp -- "$header" "$new/include/"
cp -- "$@" "$new/archives/"
content=$("$new/asignarprev-build-judge" --contenido)
[ -d "$kits/$content" ] || mv -T "$new" "$kits/$content"
ln -s "kits/$content/asignarprev-build-judge" "$new.link"
mv -T "$new.link" "$build/asignarprev-build-judge"

for old in "$kits"/*; do
    [ "$old" = "$kits/$content" ] && continue
    gone=$(mktemp -u "$kits/.old.XXXXXX")
    if flock -xn "$old" mv -T "$old" "$gone"; then rm -rf "$gone"; fi
done
