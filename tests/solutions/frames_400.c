/* Right: the recursive walk with 400 bytes of its own in every frame, which
 * a sanitized run of a chain of 10000 nodes needs more than 8 MiB of stack
 * for. */
#include "asignar_prev.h"

#include <stddef.h>
#include <string.h>

void asignarPrev(Node *t, Node **pv) {
    volatile char relleno[400];
    if (t == NULL) return;
    memset((char *)relleno, 0, sizeof relleno);
    asignarPrev(t->left, pv);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    relleno[(unsigned)t->x % 400] = 1;
    asignarPrev(t->right, pv);
}
