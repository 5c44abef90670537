/*
 * Compares the links left by a finished run with the addresses they ought to hold, and words the
 * first difference in Spanish. checkLinking joins the nodes of the given trees into one Listing,
 * walks it in order, then looks at the predecessor variable and last at the entry node. An entry
 * from makeEntry has to exist before the linking starts, because its kept copy is what the node is
 * compared with afterwards.
 */
#include "extra/verify.h"

#include <cstdlib>
#include <unordered_map>

namespace extra {
namespace {

/*
 * The nodes of the list in in-order with what each was built as, and where
 * each node's address is found.
 */
struct Listing {
    // The four vectors run in parallel: index i means the same node in each, across the joined
    // trees.
    std::vector<Node *> nodes;
    std::vector<int32_t> x;
    std::vector<Node *> left, right;
    // Keyed by address, so that a link of unknown origin can be looked up without reading what it
    // points at.
    std::unordered_map<const Node *, size_t> position;
};

std::string nodeName(const Listing &list, size_t i) {
    return "nodo " + std::to_string(list.x[i]) + " (posicion " + std::to_string(i + 1) + " de " +
           std::to_string(list.nodes.size()) + ")";
}

// Names where the link of subject points, as a continuation of "el next del
// nodo ...". Every node starts with its links pointing at itself.
std::string pointsAt(const Listing &list, const EntryNode &entry, const Node *subject, const Node *link) {
    if (link == nullptr) return "es NULL";
    // Tested before the entry node, so that an entry node still pointing at itself is told as
    // never written.
    if (link == subject) return "apunta al propio nodo (nunca se escribio)";
    if (entry.node != nullptr && link == entry.node) return "apunta al nodo de entrada";
    auto found = list.position.find(link);
    if (found == list.position.end()) return "apunta fuera del arbol";
    return "apunta al nodo " + std::to_string(list.x[found->second]);
}

std::string shouldPoint(const Listing &list, const EntryNode &entry, const Node *link) {
    if (link == nullptr) return "debia ser NULL";
    if (link == entry.node) return "debia apuntar al nodo de entrada";
    // With an entry from makeEntry, an expected link is null, the entry node or a listed node, so
    // at() finds it here.
    return "debia apuntar al nodo " + std::to_string(list.x[list.position.at(link)]);
}

std::optional<std::string> checkLink(const Listing &list, const EntryNode &entry, const Node *subject,
                                     const Node *found, const Node *expected, const std::string &what) {
    if (found == expected) return std::nullopt;
    return what + " " + pointsAt(list, entry, subject, found) + "; " + shouldPoint(list, entry, expected);
}

}  // namespace

EntryNode makeEntry(int32_t x) {
    EntryNode entry;
    entry.node = static_cast<Node *>(std::malloc(sizeof(Node)));
    if (entry.node == nullptr) std::abort();
    // Links that no tree holds, so that a write to any of them shows.
    *entry.node = Node{x, entry.node, entry.node, entry.node, entry.node};
    // Copied after the links are set, so the copy holds the node's own address in all four of
    // them.
    entry.before = *entry.node;
    return entry;
}

std::optional<std::string> checkLinking(const std::vector<const TestTree *> &trees, const EntryNode &entry,
                                        const Node *pv, const std::string &description) {
    Listing list;
    for (const TestTree *tree : trees) {
        list.nodes.insert(list.nodes.end(), tree->nodes.begin(), tree->nodes.end());
        list.x.insert(list.x.end(), tree->x.begin(), tree->x.end());
        list.left.insert(list.left.end(), tree->left.begin(), tree->left.end());
        list.right.insert(list.right.end(), tree->right.begin(), tree->right.end());
    }
    // Filled once all the trees are joined, so that a position counts from the first node of the
    // first tree.
    for (size_t i = 0; i < list.nodes.size(); ++i) list.position[list.nodes[i]] = i;
    auto fail = [&](const std::string &text) { return description + ": " + text; };

    size_t n = list.nodes.size();
    for (size_t i = 0; i < n; ++i) {
        const Node *node = list.nodes[i];
        if (node->x != list.x[i]) {
            return fail("la etiqueta del " + nodeName(list, i) + " cambio a " + std::to_string(node->x));
        }
        if (node->left != list.left[i]) return fail("el left del " + nodeName(list, i) + " cambio");
        if (node->right != list.right[i]) return fail("el right del " + nodeName(list, i) + " cambio");
        // Neighbours cross from tree to tree: with trees of 2 and 3 nodes, the node at index 2
        // must have the one at index 1 as prev. The first node's prev is the entry node, or null
        // when there was none.
        const Node *prev = i == 0 ? entry.node : list.nodes[i - 1];
        const Node *next = i + 1 == n ? nullptr : list.nodes[i + 1];
        if (auto bad = checkLink(list, entry, node, node->prev, prev, "el prev del " + nodeName(list, i))) {
            return fail(*bad);
        }
        if (auto bad = checkLink(list, entry, node, node->next, next, "el next del " + nodeName(list, i))) {
            return fail(*bad);
        }
    }
    // Without nodes nothing was visited, so the variable must still hold what it held on entry.
    const Node *last = n == 0 ? entry.node : list.nodes[n - 1];
    // The null subject cannot be mistaken for a link to itself, since pointsAt tests for a null
    // link first.
    if (auto bad = checkLink(list, entry, nullptr, pv, last, "la variable del predecesor")) return fail(*bad);
    if (entry.node != nullptr) {
        const Node &now = *entry.node;
        // An empty list must leave the entry's next as it was; otherwise it leads to the first
        // node.
        const Node *next = n == 0 ? entry.before.next : list.nodes[0];
        if (auto bad = checkLink(list, entry, entry.node, now.next, next, "el next del nodo de entrada")) {
            return fail(*bad);
        }
        if (now.prev != entry.before.prev) return fail("el prev del nodo de entrada cambio");
        if (now.x != entry.before.x || now.left != entry.before.left || now.right != entry.before.right) {
            return fail("la etiqueta o los hijos del nodo de entrada cambiaron");
        }
    }
    return std::nullopt;
}

}  // namespace extra
