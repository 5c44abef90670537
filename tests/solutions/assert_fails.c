/* Correct links, with an assert that fails on the first node labelled 5: in
 * the sanitized build, where asserts stay on, it must stop the run. */
#include "asignar_prev.h"

#include <assert.h>
#include <stddef.h>

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    asignarPrev(t->left, pv);
    assert(t->x != 5);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->right, pv);
}
