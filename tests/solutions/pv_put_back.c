/* Wrong: links every node right but, on leaving a subtree, puts the variable
 * back on the subtree's root instead of its last node. */
#include "asignar_prev.h"

#include <stddef.h>

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    asignarPrev(t->left, pv);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->right, pv);
    *pv = t;
}
