/* Wrong: the helper takes the predecessor by value, so what one level learns
 * never reaches its caller; the variable ends on the root. */
#include "asignar_prev.h"

#include <stddef.h>

static void enlazar(Node *t, Node *anterior) {
    if (t == NULL) return;
    enlazar(t->left, anterior);
    t->prev = anterior;
    t->next = NULL;
    if (anterior != NULL) anterior->next = t;
    anterior = t;
    enlazar(t->right, anterior);
}

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    enlazar(t, *pv);
    *pv = t;
}
