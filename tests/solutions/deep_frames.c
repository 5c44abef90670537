/* Right: the recursive walk, with a text of 200 bytes in every frame (some
 * 300 bytes a level). A chain of 10000 nodes fits in the judge's 8 MiB of
 * stack, but not with the sanitizers' larger frames: the memory-checked run
 * needs a larger stack. */
#include "asignar_prev.h"

#include <stddef.h>
#include <stdio.h>

static void enlazar(Node *t, Node **pv) {
    char etiqueta[200];
    if (t == NULL) return;
    snprintf(etiqueta, sizeof etiqueta, "%d", t->x);
    enlazar(t->left, pv);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    if (etiqueta[0] == '\0') return;
    enlazar(t->right, pv);
}

void asignarPrev(Node *t, Node **pv) { enlazar(t, pv); }
