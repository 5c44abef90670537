/* Correct, but prints a debugging line for every node it links: some 150
 * million lines over the benchmark. */
#include "asignar_prev.h"

#include <stdio.h>

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    asignarPrev(t->left, pv);
    printf("enlazando el nodo %d\n", t->x);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->right, pv);
}
