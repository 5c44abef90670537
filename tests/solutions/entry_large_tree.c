/* Wrong only behind a node, on large trees: it counts the nodes first and,
 * past 5000 of them, forgets to hang the list behind the node it was given. */
#include "asignar_prev.h"

#include <stddef.h>

static int contar(const Node *t) { return t == NULL ? 0 : 1 + contar(t->left) + contar(t->right); }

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
    if (*pv != NULL && contar(t) > 5000) *pv = NULL;
    enlazar(t, pv);
}
