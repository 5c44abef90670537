// Wrong: walks the right subtree first, so the list runs in descending order.
#include "asignar_prev.h"

extern "C" void asignarPrev(Node *t, Node **pv) {
    if (t == nullptr) return;
    asignarPrev(t->right, pv);
    t->prev = *pv;
    t->next = nullptr;
    if (*pv != nullptr) (*pv)->next = t;
    *pv = t;
    asignarPrev(t->left, pv);
}
