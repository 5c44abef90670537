/* Wrong: keeps the last node in a static variable between calls and falls
 * back on it when the caller's variable is NULL, so the second tree is hung
 * behind a node of the first, which the caller has released by then. */
#include "asignar_prev.h"

#include <stddef.h>

static Node *anterior = NULL;

static void enlazar(Node *t) {
    if (t == NULL) return;
    enlazar(t->left);
    t->prev = anterior;
    t->next = NULL;
    if (anterior != NULL) anterior->next = t;
    anterior = t;
    enlazar(t->right);
}

void asignarPrev(Node *t, Node **pv) {
    if (*pv != NULL) anterior = *pv;
    enlazar(t);
    *pv = anterior;
}
