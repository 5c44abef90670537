// The contract of asignarPrev checked clause by clause on a list of nodes,
// without following any link that the solution wrote: a link is only
// compared with the node it should be and, when it is not, looked up among
// the known nodes to be named.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "extra/shapes.h"
#include "tree/asignar_prev.h"

namespace extra {

/*
 * The node that the predecessor variable held on entry, as it was before the
 * call; node is null when the variable held null.
 */
struct EntryNode {
    Node *node = nullptr;
    Node before{};  // its fields before the call
};

// Returns an entry node made for one check, labelled x, with its fields kept.
EntryNode makeEntry(int32_t x);

// Returns the first clause of the contract that does not hold after linking
// the nodes of trees (one list, in this order) behind entry, with pv the
// predecessor variable's value on return; nothing when every clause holds.
// The text begins with description.
std::optional<std::string> checkLinking(const std::vector<const TestTree *> &trees, const EntryNode &entry,
                                        const Node *pv, const std::string &description);

}  // namespace extra
