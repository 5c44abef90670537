/* Correct links, but it allocates a record for every node it visits and
 * never releases one: under the grader's memory limit the heap runs out. */
#include "asignar_prev.h"

#include <stdlib.h>
#include <string.h>

static void **registros = NULL;  /* every record, chained through its first word */

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    asignarPrev(t->left, pv);
    void **registro = malloc(64);
    if (registro != NULL) {
        memset(registro, 0, 64);
        *registro = registros;
        registros = registro;
    }
    t->prev = *pv;
    t->next = NULL;
    if (*pv != NULL) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->right, pv);
}
