#include "harness/checks.h"

#include <cstdio>
#include <cstdlib>

namespace harness {
namespace {

[[noreturn]] void failOneNull() {
    static const char kText[] = "No son el mismo arbol.  Uno es NULL, el otro no\n";
    std::fwrite(kText, 1, sizeof kText - 1, stderr);
    std::exit(1);
}

}  // namespace

void compareTrees(const Node *a, const Node *b) {
    if (a == nullptr) {
        if (b == nullptr) return;
        std::fprintf(stderr, "Arboles distintos: a es NULL, b tiene etiqueta %d\n", b->x);
        std::exit(1);
    }
    if (b == nullptr) {
        std::fprintf(stderr, "Arboles distintos: b es NULL, a tiene etiqueta %d\n", a->x);
        std::exit(1);
    }
    if (a->x != b->x) {
        std::fprintf(stderr, "Etiquetas de arboles son distintas: %d != %d\n", a->x, b->x);
        std::exit(1);
    }
    compareTrees(a->left, b->left);
    compareTrees(a->right, b->right);
}

void checkSameNode(const Node *a, const Node *b) {
    if (a == b) return;
    if (a == nullptr || b == nullptr) failOneNull();
    std::fprintf(stderr, "No son el mismo arbol.  Etiquetas son %d %d\n", a->x, b->x);
    std::exit(1);
}

const Node *requireNode(const Node *link) {
    if (link == nullptr) failOneNull();
    return link;
}

void checkLinks(const Node *t) {
    if (t == nullptr) return;
    checkSameNode(requireNode(t->prev)->next, t);
    checkLinks(t->left);
    checkLinks(t->right);
}

void checkValue(int32_t actual, int32_t expected) {
    if (actual == expected) return;
    std::fprintf(stderr, "El valor retornado debio ser %d, no %d\n", expected, actual);
    std::exit(1);
}

}  // namespace harness
