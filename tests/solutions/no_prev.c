/* Wrong: builds the list forward only and never writes prev. */
#include "asignar_prev.h"

#include <stddef.h>

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    asignarPrev(t->left, pv);
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->right, pv);
}
