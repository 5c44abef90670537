/* Correct, but keeps a buffer in every level of its recursion: about 1 KiB
 * of stack a level as compiled, so the chains of 10000 nodes overflow the
 * 8 MiB stack, and those of 3000 do not. */
#include "asignar_prev.h"

#include <stddef.h>
#include <string.h>

void asignarPrev(Node *t, Node **pv) {
    volatile char marco[600];
    if (t == NULL) return;
    memset((char *)marco, t->x & 0x7f, sizeof marco);
    asignarPrev(t->left, pv);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->right, pv);
    (void)marco[(t->x & 0x1ff)];
}
