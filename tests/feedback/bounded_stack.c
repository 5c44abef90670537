/* Wrong: an iterative in-order walk whose own stack holds 24 nodes; on a
 * deeper left chain the nodes beyond it are never pushed, so never linked. */
#include "asignar_prev.h"

#include <stddef.h>

#define PILA 24

void asignarPrev(Node *t, Node **pv) {
    Node *pila[PILA];
    int n = 0;
    while (t != NULL || n > 0) {
        while (t != NULL) {
            if (n < PILA) pila[n++] = t; /* "no cabe": se salta */
            t = t->left;
        }
        t = pila[--n];
        t->prev = *pv;
        t->next = NULL;
        if (*pv != NULL) (*pv)->next = t;
        *pv = t;
        t = t->right;
    }
}
