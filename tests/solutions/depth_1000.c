/* Wrong on deep trees: stops descending at depth 1000 "so that the stack
 * never overflows", which leaves out the deepest nodes of long chains. */
#include "asignar_prev.h"

#include <stddef.h>

static void enlazar(Node *t, Node **pv, int profundidad) {
    if (t == NULL || profundidad == 1000) return;
    enlazar(t->left, pv, profundidad + 1);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    enlazar(t->right, pv, profundidad + 1);
}

void asignarPrev(Node *t, Node **pv) { enlazar(t, pv, 0); }
