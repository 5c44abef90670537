/* Wrong: numbers the nodes by their place in the list, overwriting labels. */
#include "asignar_prev.h"

#include <stddef.h>

static int posicion = 1;

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    asignarPrev(t->left, pv);
    t->x = posicion++;
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->right, pv);
}
