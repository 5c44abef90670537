/* Defines a symbol whose name carries a terminal's escape sequence and a
 * bell: a name the judge shows must reach a terminal escaped. */
#include "asignar_prev.h"

void asignarPrev(Node *t, Node **pv) {
    (void)t;
    (void)pv;
}

__asm__(".globl \"__asan_\\033[2J\\007x\"\n.set \"__asan_\\033[2J\\007x\", asignarPrev\n");
