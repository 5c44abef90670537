#include "extra/shapes.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace extra {
namespace {

// prev and next start at the node itself, which no right answer holds, so a
// link that the solution never wrote shows.
Node *allocNode(int32_t x) {
    Node *node = static_cast<Node *>(std::malloc(sizeof(Node)));
    if (node == nullptr) std::abort();
    *node = Node{x, nullptr, nullptr, node, node};
    return node;
}

// Lists the nodes of root in in-order, without recursion, and keeps their
// fields apart.
TestTree finish(Node *root, std::string description) {
    TestTree tree;
    tree.description = std::move(description);
    tree.root = root;
    std::vector<Node *> stack;
    for (Node *node = root; node != nullptr || !stack.empty();) {
        while (node != nullptr) {
            stack.push_back(node);
            node = node->left;
        }
        node = stack.back();
        stack.pop_back();
        tree.nodes.push_back(node);
        node = node->right;
    }
    std::vector<std::pair<Node *, int32_t>> path;  // nodes still to visit, each with its level
    if (root != nullptr) path.emplace_back(root, 1);
    while (!path.empty()) {
        auto [node, level] = path.back();
        path.pop_back();
        tree.levels = std::max(tree.levels, level);
        if (node->left != nullptr) path.emplace_back(node->left, level + 1);
        if (node->right != nullptr) path.emplace_back(node->right, level + 1);
    }
    for (Node *node : tree.nodes) {
        tree.x.push_back(node->x);
        tree.left.push_back(node->left);
        tree.right.push_back(node->right);
    }
    return tree;
}

std::string sized(const char *kind, size_t n) { return std::string(kind) + " de " + std::to_string(n) + " nodos"; }

}  // namespace

TestTree insertionTree(const std::vector<int32_t> &keys, std::string description) {
    Node *root = nullptr;
    for (int32_t key : keys) {
        // link is the address of the pointer to fill, so the root needs no case of its own. Keys
        // 4, 4, 2 put the second 4 to the right of the first and 2 to its left.
        Node **link = &root;
        while (*link != nullptr) link = key < (*link)->x ? &(*link)->left : &(*link)->right;
        *link = allocNode(key);
    }
    return finish(root, std::move(description));
}

TestTree randomTree(int32_t n, std::mt19937_64 &random, std::string description) {
    std::vector<int32_t> keys(static_cast<size_t>(n));
    std::iota(keys.begin(), keys.end(), 1);
    // Advances the caller's generator, so each tree depends on the draws made before it.
    std::shuffle(keys.begin(), keys.end(), random);
    return insertionTree(keys, std::move(description));
}

TestTree completeTree(int levels) {
    // levels must be at least 1, because heap[1] is taken as the root: 1 gives a single node, 3
    // gives 7.
    int32_t n = (int32_t{1} << levels) - 1;
    // Node i (1-based, heap order) has children 2i and 2i + 1.
    std::vector<Node *> heap(static_cast<size_t>(n) + 1);
    for (int32_t i = 1; i <= n; ++i) heap[static_cast<size_t>(i)] = allocNode(0);
    // Every level is full, so a node has both children or none: with n = 7, nodes 1 to 3 get
    // children and 4 to 7 stay leaves.
    for (int32_t i = 1; 2 * i + 1 <= n; ++i) {
        heap[static_cast<size_t>(i)]->left = heap[2 * static_cast<size_t>(i)];
        heap[static_cast<size_t>(i)]->right = heap[2 * static_cast<size_t>(i) + 1];
    }
    TestTree tree = finish(heap[1], "");
    std::vector<int32_t> labels(tree.nodes.size());
    std::iota(labels.begin(), labels.end(), 1);
    // The size comes from labels because tree may already have been moved from when this argument
    // is evaluated.
    return relabelled(std::move(tree), labels, sized("arbol completo", labels.size()));
}

TestTree zigzagTree(int32_t n) {
    // The labels are placed so that the path is a search tree: each turn
    // narrows the range from the side it leaves.
    int32_t lo = 1, hi = n;
    Node *root = nullptr;
    Node *parent = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        // A node that takes the lowest label left has only greater ones below it, so the path goes
        // right next. For n = 5 the labels from the root down are 1, 5, 2, 4, 3.
        bool goRight = i % 2 == 0;
        Node *node = allocNode(goRight ? lo++ : hi--);
        if (parent == nullptr) {
            root = node;
        } else if (node->x > parent->x) {
            parent->right = node;
        } else {
            parent->left = node;
        }
        parent = node;
    }
    return finish(root, sized("camino en zigzag", static_cast<size_t>(n)));
}

TestTree chainTree(int32_t n, bool leftLeaning, bool leaves) {
    Node *root = nullptr;
    Node **link = &root;
    for (int32_t i = 0; i < n; ++i) {
        Node *node = allocNode(0);
        *link = node;
        // The leaves double the size: n = 50 gives 100 nodes, the number that the description
        // shows.
        if (leaves) {
            Node *leaf = allocNode(0);
            (leftLeaning ? node->right : node->left) = leaf;
        }
        link = leftLeaning ? &node->left : &node->right;
    }
    const char *kind = leaves ? (leftLeaning ? "casi cadena izquierda" : "casi cadena derecha")
                              : (leftLeaning ? "cadena izquierda" : "cadena derecha");
    TestTree tree = finish(root, "");
    std::vector<int32_t> labels(tree.nodes.size());
    std::iota(labels.begin(), labels.end(), 1);
    return relabelled(std::move(tree), labels, sized(kind, labels.size()));
}

TestTree relabelled(TestTree tree, const std::vector<int32_t> &labels, std::string description) {
    // Changes the node and its kept copy together, so that the new label does not look like a
    // change made by the solution.
    for (size_t i = 0; i < tree.nodes.size(); ++i) tree.nodes[i]->x = tree.x[i] = labels[i];
    tree.description = std::move(description);
    return tree;
}

void releaseTree(TestTree &tree) {
    // left and right keep the freed addresses, so the tree must not be checked after this.
    for (Node *node : tree.nodes) std::free(node);
    tree.nodes.clear();
    tree.root = nullptr;
}

}  // namespace extra
