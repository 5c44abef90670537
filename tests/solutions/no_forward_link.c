/* Wrong: ends every node's next with NULL but never hangs a node behind its
 * predecessor, so every next stays NULL. */
#include "asignar_prev.h"

#include <stddef.h>

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    asignarPrev(t->left, pv);
    t->prev = *pv;
    t->next = NULL;
    *pv = t;
    asignarPrev(t->right, pv);
}
