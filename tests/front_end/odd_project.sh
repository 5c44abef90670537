# Sourced by the two tests that judge in a copy of the project whose path
# holds blanks, quotes, $, & and an apostrophe: the concurrent runs build it
# from scratch, and the odd-path test then judges and checks its build, so
# that the project is built under that path once. Sets odd to the copy's
# folder in odd_root, a folder of their own under $1 (the test's build
# folder) that also holds what CMake leaves beside a path with a quote.
odd_root="$1/odd_project"
odd="$odd_root/mi proyecto 'raro' \"comillas\" \$HOME & mas"

# Makes odd a fresh copy of the project SOURCE_DIR, without its builds.
copy_odd_project() {
    rm -rf "$odd_root"
    mkdir -p "$odd"
    tar -C "$1" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$odd" -xf -
}
