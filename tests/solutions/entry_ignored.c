/* Wrong: starts every list from NULL, ignoring the node that the variable
 * holds on entry. */
#include "asignar_prev.h"

#include <stddef.h>

static void enlazar(Node *t, Node **ultimo) {
    if (t == NULL) return;
    enlazar(t->left, ultimo);
    t->prev = *ultimo;
    t->next = NULL;
    if (*ultimo != NULL) (*ultimo)->next = t;
    *ultimo = t;
    enlazar(t->right, ultimo);
}

void asignarPrev(Node *t, Node **pv) {
    Node *ultimo = NULL;
    enlazar(t, &ultimo);
    *pv = ultimo;
}
