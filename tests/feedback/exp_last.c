/* Correct, but finds the last node of every left subtree by linking that
 * subtree once more: exponential in the height, so the sweep's chains never
 * end. */
#include "asignar_prev.h"

#include <stddef.h>

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    Node *entry = *pv;
    asignarPrev(t->left, pv);
    *pv = entry;
    asignarPrev(t->left, pv);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->right, pv);
}
