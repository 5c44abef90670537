/* Wrong: keeps the nodes of a tree in a global array of 10000 and writes
 * one past its end on a tree of 10000 nodes. */
#include "asignar_prev.h"

#include <stddef.h>

static Node *nodos[10000];
static int cuantos;

static void recoger(Node *t) {
    if (t == NULL) return;
    recoger(t->left);
    nodos[cuantos++] = t;
    recoger(t->right);
}

void asignarPrev(Node *t, Node **pv) {
    cuantos = 0;
    recoger(t);
    nodos[cuantos] = NULL; /* marca el final: uno de mas en 10000 */
    for (int i = 0; i < cuantos; ++i) {
        nodos[i]->prev = *pv;
        nodos[i]->next = NULL;
        if (*pv != NULL) (*pv)->next = nodos[i];
        *pv = nodos[i];
    }
}
