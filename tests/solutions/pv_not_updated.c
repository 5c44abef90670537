/* Wrong: reads the predecessor variable but never stores the visited node in
 * it, so every node is linked behind the entry value. */
#include "asignar_prev.h"

#include <stddef.h>

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    asignarPrev(t->left, pv);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    asignarPrev(t->right, pv);
}
