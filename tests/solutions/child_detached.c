/* Wrong: cuts each left subtree off once it is linked, "so that it is not
 * visited again". */
#include "asignar_prev.h"

#include <stddef.h>

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    asignarPrev(t->left, pv);
    t->left = NULL;
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->right, pv);
}
