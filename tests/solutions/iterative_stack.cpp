// Correct: an iterative in-order walk with an explicit stack.
#include <vector>

#include "asignar_prev.h"

// Nodes wait in a heap-backed vector while their left subtrees are linked, so deep trees cost no
// call stack.
extern "C" void asignarPrev(Node *t, Node **pv) {
    std::vector<Node *> pendientes;
    Node *actual = t;
    while (actual != nullptr || !pendientes.empty()) {
        while (actual != nullptr) {
            pendientes.push_back(actual);
            actual = actual->left;
        }
        // Never empty here: the outer condition ensures a node was just pushed or was already
        // waiting.
        actual = pendientes.back();
        pendientes.pop_back();
        actual->prev = *pv;
        actual->next = nullptr;
        if (*pv != nullptr) (*pv)->next = actual;
        *pv = actual;
        actual = actual->right;
    }
}
