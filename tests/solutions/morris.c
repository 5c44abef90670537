/* Correct: a Morris walk, which needs no stack. It borrows the empty right
 * link of each node's in-order predecessor to find its way back, and gives
 * it back before leaving. */
#include "asignar_prev.h"

#include <stddef.h>

static void visitar(Node *t, Node **pv) {
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
}

void asignarPrev(Node *t, Node **pv) {
    Node *actual = t;
    while (actual != NULL) {
        if (actual->left == NULL) {
            visitar(actual, pv);
            actual = actual->right;
            continue;
        }
        Node *previo = actual->left;
        while (previo->right != NULL && previo->right != actual) previo = previo->right;
        if (previo->right == NULL) {
            previo->right = actual;
            actual = actual->left;
        } else {
            previo->right = NULL;
            visitar(actual, pv);
            actual = actual->right;
        }
    }
}
