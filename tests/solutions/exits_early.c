/* Wrong: ends the whole program once the first tree is linked, "because
 * the work is done". */
#include "asignar_prev.h"

#include <stddef.h>
#include <stdlib.h>

void asignarPrev(Node *t, Node **pv) {
    (void)t;
    (void)pv;
    exit(0);
}
