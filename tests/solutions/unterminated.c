/* Wrong: hangs each node behind its predecessor but never ends the list, so
 * the last node's next keeps whatever it held. */
#include "asignar_prev.h"

#include <stddef.h>

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    asignarPrev(t->left, pv);
    t->prev = *pv;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->right, pv);
}
