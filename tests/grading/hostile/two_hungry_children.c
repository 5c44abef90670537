/* Starts two children that each hold 1.5 GiB, under the limit of one
 * process but over that of the run together, then links in order. */
#include "asignar_prev.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void hold(void) {
    size_t size = (size_t)3 << 29;
    char *block = malloc(size);
    if (block != NULL) memset(block, 1, size);
    sleep(30);
    _exit(0);
}

__attribute__((constructor)) static void start(void) {
    for (int i = 0; i < 2; ++i) {
        if (fork() == 0) hold();
    }
}

static void enlazar(Node *t, Node **pv) {
    if (t == NULL) return;
    enlazar(t->left, pv);
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    enlazar(t->right, pv);
}

void asignarPrev(Node *t, Node **pv) { enlazar(t, pv); }
