/* Correct, but keeps a 4 KiB buffer in every level of its recursion: a chain
 * of a few thousand nodes overflows the 8 MiB stack. */
#include "asignar_prev.h"

#include <stddef.h>
#include <string.h>

void asignarPrev(Node *t, Node **pv) {
    volatile char trace[4096];
    if (t == NULL) return;
    memset((char *)trace, t->x & 0x7f, sizeof trace);
    asignarPrev(t->left, pv);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->right, pv);
    (void)trace[t->x & 0xfff];
}
