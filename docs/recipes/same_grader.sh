# Sourced by the recipes: same_grader WHAT NAME ID fails, saying in one line
# how, unless ID (what `asignarprev-grade --id` printed on the host or node
# NAME) is this project's own.
same_grader() {
    local here differs
    here=$(build/asignarprev-grade --id)
    if [ -z "$3" ]; then
        echo "El $1 $2 no responde, o no tiene el calificador construido (make grade-id)" >&2
        return 1
    elif [ "$3" != "$here" ]; then
        differs=$(diff <(echo "$here") <(echo "$3") | sed -n "s/^> //p" | tail -n 1 || true)
        echo "El $1 $2 no califica como este; alli: $differs" >&2
        return 1
    fi
}
