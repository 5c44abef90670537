/* Right links, but each call allocates 16 bytes that it never releases. */
#include "asignar_prev.h"

#include <stdlib.h>
#include <string.h>

/* Seen by no one: it only keeps the block from being optimised away. */
char *volatile ultimoBloque;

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
    char *bloque = malloc(16);
    if (bloque != NULL) memset(bloque, 0, 16);
    ultimoBloque = bloque;
    ultimoBloque = NULL;
    enlazar(t, pv);
}
