#include "checker/mirror.h"

#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace checker {

namespace {

// The most pages one read asks for: a tree's nodes lie close together,
// unless the heap has scattered them.
constexpr uint64_t kMostPagesPerRead = 16;

uint64_t addressOf(const Node *node) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)); }

}  // namespace

const char *RemoteMemory::page(uint64_t address) {
    uint64_t number = address / kPage;
    if (number == lastNumber_) return lastPage_;
    auto found = pages_.find(number);
    if (found == pages_.end()) {
        // One page, or twice the last read's pages when this one follows
        // them; the kernel stops at the first page that cannot be read.
        uint64_t asked = number == followingNumber_ ? std::min(2 * lastPages_, kMostPagesPerRead) : 1;
        reads_.push_back(std::make_unique<char[]>(asked * kPage));
        char *bytes = reads_.back().get();
        struct iovec local = {bytes, asked * kPage};
        struct iovec remote = {reinterpret_cast<void *>(number * kPage), asked * kPage};
        ssize_t got = process_vm_readv(pid_, &local, 1, &remote, 1, 0);
        if (got < 0 && errno == EPERM) permitted_ = false;
        uint64_t pages = got > 0 ? static_cast<uint64_t>(got) / kPage : 0;
        for (uint64_t i = 0; i < pages; ++i) pages_.emplace(number + i, bytes + i * kPage);
        found = pages_.emplace(number, nullptr).first;
        followingNumber_ = number + pages;
        lastPages_ = std::max<uint64_t>(pages, 1);
    }
    lastNumber_ = number;
    lastPage_ = found->second;
    return lastPage_;
}

bool RemoteMemory::read(uint64_t address, void *to, size_t size) {
    char *out = static_cast<char *>(to);
    char buffer[64];
    if (size > sizeof buffer) return false;
    for (size_t done = 0; done < size;) {
        uint64_t at = address + done;
        const char *bytes = page(at);
        if (bytes == nullptr) return false;
        size_t within = static_cast<size_t>(at % kPage);
        size_t part = std::min(size - done, static_cast<size_t>(kPage) - within);
        std::memcpy(buffer + done, bytes + within, part);
        done += part;
    }
    std::memcpy(out, buffer, size);
    return true;
}

std::pair<uint64_t, Node *> &Mirror::slotOf(uint64_t address) {
    if (2 * (known_ + 1) > byAddress_.size()) {
        std::vector<std::pair<uint64_t, Node *>> old(std::max<size_t>(64, 4 * byAddress_.size()));
        old.swap(byAddress_);
        for (const auto &entry : old) {
            if (entry.first != 0) slotOf(entry.first) = entry;
        }
    }
    size_t mask = byAddress_.size() - 1;
    // Nodes lie 16 bytes apart at least: the bits above those spread them.
    for (size_t at = static_cast<size_t>((address >> 4) * 0x9e3779b97f4a7c15ULL) & mask;; at = (at + 1) & mask) {
        if (byAddress_[at].first == address || byAddress_[at].first == 0) return byAddress_[at];
    }
}

Node *Mirror::make() {
    nodes_.push_back(Node{0, nullptr, nullptr, nullptr, nullptr});
    return &nodes_.back();
}

bool Mirror::readRecord(uint64_t address, Node &record) { return memory_.read(address, &record, sizeof record); }

Node *Mirror::leafOf(uint64_t address) {
    Node record{};
    Node *leaf = make();
    if (readRecord(address, record)) leaf->x = record.x;
    leaf->prev = leaf->next = leaf;
    return leaf;
}

Mirror::Mirror(RemoteMemory &memory, uint64_t root, int32_t treeNodes) : memory_(memory) {
    // Pre-order, left before right: each slot is a link to fill.
    struct Pending {
        uint64_t address;
        Node **slot;
    };
    std::vector<Pending> pending = {{root, &root_}};
    std::vector<std::pair<Node *, Node>> read;  // each tree node and its record
    size_t expected = static_cast<size_t>(std::max(treeNodes, 0));
    pending.reserve(expected + 2);
    read.reserve(expected);
    byAddress_.resize(size_t{1} << (64 - __builtin_clzll(2 * expected + 16)));
    while (!pending.empty()) {
        Pending next = pending.back();
        pending.pop_back();
        if (next.address == 0) continue;
        Node record{};
        if (read.size() >= expected || slotOf(next.address).first != 0 || !readRecord(next.address, record)) {
            *next.slot = leafOf(next.address);
            continue;
        }
        Node *local = make();
        local->x = record.x;
        slotOf(next.address) = {next.address, local};
        ++known_;
        read.emplace_back(local, record);
        *next.slot = local;
        pending.push_back({addressOf(record.right), &local->right});
        pending.push_back({addressOf(record.left), &local->left});
    }
    for (auto &[local, record] : read) {
        local->prev = node(addressOf(record.prev), 1);
        local->next = node(addressOf(record.next), 1);
    }
}

Node *Mirror::node(uint64_t address, int depth) {
    if (address == 0) return nullptr;
    if (std::pair<uint64_t, Node *> &found = slotOf(address); found.first != 0) return found.second;
    Node *local = make();
    slotOf(address) = {address, local};
    ++known_;
    Node record{};
    if (!readRecord(address, record)) {
        local->prev = local->next = local;
        return local;
    }
    local->x = record.x;
    if (depth >= 2) {
        local->prev = local->next = local;
    } else {
        local->prev = node(addressOf(record.prev), depth + 1);
        local->next = node(addressOf(record.next), depth + 1);
    }
    return local;
}

}  // namespace checker
