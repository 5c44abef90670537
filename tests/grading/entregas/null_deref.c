/* Crashes: reads the label of every tree's root, the empty one included. */
#include "asignar_prev.h"

#include <stdio.h>

void asignarPrev(Node *t, Node **pv) {
    volatile int x = t->x;
    (void)x;
    (void)pv;
}
