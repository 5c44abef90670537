// Throws out of asignarPrev on the first tree with two nodes.
#include <stdexcept>

#include "asignar_prev.h"

void asignarPrev(Node *t, Node **pv) {
    if (t == nullptr) return;
    if (t->left != nullptr || t->right != nullptr) throw std::runtime_error("no se que hacer");
    t->prev = *pv;
    t->next = nullptr;
    if (*pv != nullptr) (*pv)->next = t;
    *pv = t;
}
