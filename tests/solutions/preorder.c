/* Wrong: visits each node before its left subtree (pre-order). */
#include "asignar_prev.h"

#include <stddef.h>

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->left, pv);
    asignarPrev(t->right, pv);
}
