/* Leaves a child behind that sleeps for ten minutes, then links in
 * pre-order, which is wrong. */
#include "asignar_prev.h"

#include <stddef.h>
#include <unistd.h>

static void enlazar(Node *t, Node **pv) {
    if (t == NULL) return;
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    enlazar(t->left, pv);
    enlazar(t->right, pv);
}

void asignarPrev(Node *t, Node **pv) {
    static int forked = 0;
    if (!forked) {
        forked = 1;
        if (fork() == 0) {
            sleep(600);
            _exit(0);
        }
    }
    enlazar(t, pv);
}
