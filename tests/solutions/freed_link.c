/* Wrong: remembers the last node of the previous call and, when the caller's
 * variable is NULL, points the first node's prev at it, a node that the
 * caller has released by then. It never reads through that link. */
#include "asignar_prev.h"

#include <stddef.h>

static Node *ultimoAnterior = NULL;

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
    Node *entrada = *pv;
    enlazar(t, pv);
    if (entrada == NULL && t != NULL && ultimoAnterior != NULL) {
        Node *primero = t;
        while (primero->left != NULL) primero = primero->left;
        primero->prev = ultimoAnterior;
    }
    if (t != NULL) ultimoAnterior = *pv;
}
