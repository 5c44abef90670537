/* Wrong: an in-order walk with a stack of its own in a global array of 1000
 * entries, written past its end by a tree deeper than that, onto whatever
 * lies beside it. */
#include "asignar_prev.h"

#include <stddef.h>

static Node *pila[1000];

void asignarPrev(Node *t, Node **pv) {
    int alto = 0;
    Node *actual = t;
    while (actual != NULL || alto > 0) {
        while (actual != NULL) {
            pila[alto++] = actual;
            actual = actual->left;
        }
        actual = pila[--alto];
        actual->prev = *pv;
        actual->next = NULL;
        if (*pv != NULL) (*pv)->next = actual;
        *pv = actual;
        actual = actual->right;
    }
}
