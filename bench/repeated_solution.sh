# Sourced by the benchmark scripts. repeated K DIR writes DIR/repite_K.c, a
# correct solution that links the whole tree K times over (the last pass as
# the project's own does), and prints its path.
repeated() {
    local k=$1 file="$2/repite_$1.c"
    cat >"$file" <<C
#include "asignar_prev.h"
#include <stddef.h>
static void enlazar(Node *t, Node **pv) {
    if (t == NULL) return;
    enlazar(t->left, pv);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    enlazar(t->right, pv);
}
void asignarPrev(Node *t, Node **pv) {
    Node *inicio = *pv;
    for (int i = 0; i < $k; ++i) {
        *pv = inicio;
        enlazar(t, pv);
    }
}
C
    echo "$file"
}
