// Walks the tree with a recursive std::function and gathers the nodes in a
// std::vector before it links them: correct, and heavy on the allocator.
#include <functional>
#include <vector>

#include "asignar_prev.h"

void asignarPrev(Node *t, Node **pv) {
    std::vector<Node *> nodes;
    std::function<void(Node *)> visit = [&](Node *n) {
        if (n == nullptr) return;
        visit(n->left);
        nodes.push_back(n);
        visit(n->right);
    };
    visit(t);
    for (Node *n : nodes) {
        n->prev = *pv;
        n->next = nullptr;
        if (*pv != nullptr) (*pv)->next = n;
        *pv = n;
    }
}
