/* Wrong: visits each node after both of its subtrees (post-order). */
#include "asignar_prev.h"

#include <stddef.h>

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    asignarPrev(t->left, pv);
    asignarPrev(t->right, pv);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
}
