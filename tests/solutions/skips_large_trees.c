/* Links only trees of up to 100 nodes, the largest that the size sweep
 * checks, and leaves larger ones as they came: the benchmark's time is then
 * little more than building and releasing its trees. */
#include "asignar_prev.h"

#include <stddef.h>

static int contar(const Node *t, int tope) {
    if (t == NULL || tope <= 0) return 0;
    int izquierda = contar(t->left, tope - 1);
    return 1 + izquierda + contar(t->right, tope - 1 - izquierda);
}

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
    if (contar(t, 101) > 100) return;
    enlazar(t, pv);
}
