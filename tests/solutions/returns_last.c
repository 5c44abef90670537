/* Correct: a recursive helper that links a subtree behind a given node and
 * returns the subtree's last node. */
#include "asignar_prev.h"

#include <stddef.h>

static Node *enlazar(Node *t, Node *anterior) {
    if (t == NULL) return anterior;
    anterior = enlazar(t->left, anterior);
    t->prev = anterior;
    t->next = NULL;
    if (anterior != NULL) anterior->next = t;
    return enlazar(t->right, t);
}

void asignarPrev(Node *t, Node **pv) { *pv = enlazar(t, *pv); }
