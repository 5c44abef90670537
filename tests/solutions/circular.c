/* Wrong: closes the list into a ring, the last node leading back to the first. */
#include "asignar_prev.h"

#include <stddef.h>

static void enlazar(Node *t, Node **pv) {
    if (t == NULL) return;
    enlazar(t->left, pv);
    t->prev = *pv;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    enlazar(t->right, pv);
}

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    Node *primero = t;
    while (primero->left != NULL) primero = primero->left;
    enlazar(t, pv);
    primero->prev = *pv;
    (*pv)->next = primero;
}
