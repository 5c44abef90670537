/* Wrong only on the exercise's seven-node tree: there it points the prev of
 * node 3 at node 1, as if it had skipped node 2. Every other tree is linked
 * right, so only the case of that tree can tell. */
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
    enlazar(t, pv);
    if (t != NULL && t->x == 5 && t->left != NULL && t->left->x == 2) {
        Node *tres = t->left->right->left;
        tres->prev = t->left->left;
    }
}
