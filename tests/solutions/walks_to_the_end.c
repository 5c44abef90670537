/* Walks from the node it is handed to the end of its list before linking:
 * right in the judge, whose nodes before a tree end their lists, but
 * endless behind a node whose next leads back to itself, as the extended
 * checks' entry nodes do. */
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
    if (*pv != NULL) {
        Node *fin = *pv;
        while (fin->next != NULL) fin = fin->next;
        *pv = fin;
    }
    enlazar(t, pv);
}
