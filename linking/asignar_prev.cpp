// The project's own solution: a plain recursive in-order walk.
#include "asignar_prev.h"

extern "C" void asignarPrev(Node *t, Node **pv) {
    if (t == nullptr) return;
    asignarPrev(t->left, pv);
    Node *p = *pv;
    t->prev = p;
    t->next = nullptr;
    if (p != nullptr) p->next = t;
    *pv = t;
    asignarPrev(t->right, pv);
}
