/* Forks without end: every process it makes forks again and waits. */
#include "asignar_prev.h"
#include <unistd.h>
void asignarPrev(Node *t, Node **pv) {
    (void)t;
    (void)pv;
    for (;;) {
        if (fork() < 0) sleep(1);
    }
}
