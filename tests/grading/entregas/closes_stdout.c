/* Correct links, but it closes its standard output on its first call: its
 * own output, which the checker's lines of the judge, of the extended checks
 * and of the memory check never go through. */
#include "asignar_prev.h"
#include <stddef.h>
#include <stdio.h>
static void link(Node *t, Node **pv) {
    if (t == NULL) return;
    link(t->left, pv);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    link(t->right, pv);
}
void asignarPrev(Node *t, Node **pv) {
    fclose(stdout);
    link(t, pv);
}
