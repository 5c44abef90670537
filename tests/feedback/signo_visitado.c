/* Wrong: marks a visited node by making its label negative, and skips the
 * nodes it takes for visited: a tree with a negative label loses them. */
#include "asignar_prev.h"

#include <stddef.h>

static void enlazar(Node *t, Node **pv) {
    if (t == NULL || t->x < 0) return;
    enlazar(t->left, pv);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    enlazar(t->right, pv);
}

void asignarPrev(Node *t, Node **pv) { enlazar(t, pv); }
