/* Wrong: "closes" the node it is given by clearing its prev, which belongs to
 * the caller's list. */
#include "asignar_prev.h"

#include <stddef.h>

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
    if (*pv != NULL) (*pv)->prev = NULL;
    enlazar(t, pv);
}
