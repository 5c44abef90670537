/* Wrong: marks an empty list with a dummy node in the variable. */
#include "asignar_prev.h"

#include <stddef.h>

static Node vacia = {-1, NULL, NULL, NULL, NULL};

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
    if (t == NULL) {
        *pv = &vacia;
        return;
    }
    enlazar(t, pv);
}
