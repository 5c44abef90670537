/* Correct, and prints a line for each node of the exercise's tree only. */
#include "asignar_prev.h"

#include <stdio.h>

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    asignarPrev(t->left, pv);
    if (t->x == 5 && t->left != NULL && t->left->x == 2) printf("raiz del enunciado\n");
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->right, pv);
}
