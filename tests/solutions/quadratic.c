/* Correct but quadratic: appends every node by walking the list from its
 * head to its end, so a tree of n nodes costs some n*n/2 steps. */
#include "asignar_prev.h"

#include <stddef.h>

static Node *ultimo(Node *n) {
    while (n->next != NULL) n = n->next;
    return n;
}

static void enlazar(Node *t, Node **cabeza) {
    if (t == NULL) return;
    enlazar(t->left, cabeza);
    t->next = NULL;
    if (*cabeza == NULL) {
        t->prev = NULL;
        *cabeza = t;
    } else {
        Node *fin = ultimo(*cabeza);
        fin->next = t;
        t->prev = fin;
    }
    enlazar(t->right, cabeza);
}

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    Node *cabeza = *pv;
    if (cabeza != NULL) cabeza->next = NULL;
    enlazar(t, &cabeza);
    *pv = ultimo(cabeza);
}
