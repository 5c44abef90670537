/* Wrong: stops descending at a fixed depth "to keep the stack safe", which
 * leaves the deepest nodes of long chains out of the list. */
#include "asignar_prev.h"

#include <stddef.h>

#define PROFUNDIDAD_MAXIMA 16

static void enlazar(Node *t, Node **pv, int profundidad) {
    if (t == NULL || profundidad == PROFUNDIDAD_MAXIMA) return;
    enlazar(t->left, pv, profundidad + 1);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    enlazar(t->right, pv, profundidad + 1);
}

void asignarPrev(Node *t, Node **pv) { enlazar(t, pv, 0); }
