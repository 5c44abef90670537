# Sourced by the tests that grade as the user running them (who "self") and
# again as an ordinary user (who "ordinary"): grade_as WHO calls the test's
# own grade function as that user. Under root the ordinary user is nobody,
# and the test's before_nobody, when it defines one, runs just before; run
# as anyone else, the ordinary grading is the one already made.
grade_as() {
    case "$1" in
        self) grade "$(id -un)" ;;
        ordinary)
            if [ "$(id -u)" -ne 0 ]; then
                echo "run as $(id -un): graded by the test as this user"
            elif setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$grader"; then
                if declare -F before_nobody >/dev/null; then before_nobody; fi
                grade nobody env HOME="$work/tmp" setpriv --reuid=65534 --regid=65534 --clear-groups
            else
                echo "the grader is not reachable by an ordinary user here: graded as root only"
            fi
            ;;
        *) fail "no user $1" ;;
    esac
}
