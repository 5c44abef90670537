/* A missing semicolon. */
#include "asignar_prev.h"

void asignarPrev(Node *t, Node **pv) {
    *pv = t
}
