#include "checker/mirror.h"

#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace checker {

namespace {

uint64_t addressOf(const Node *node) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)); }

}  // namespace

void RemoteMemory::look(size_t span) {
    window_ = std::clamp<uint64_t>(span / kPage + 1, 1, kMostPages);
    runs_.clear();
    unreadable_.clear();
    lastRun_ = 0;
    readPages_ = 0;
}

const char *RemoteMemory::page(uint64_t address) {
    uint64_t number = address / kPage;
    // The last run first: a look stays within one run for long.
    if (lastRun_ < runs_.size() && number - runs_[lastRun_].first < runs_[lastRun_].count) {
        return store_.get() + (runs_[lastRun_].at + number - runs_[lastRun_].first) * kPage;
    }
    auto after = std::upper_bound(runs_.begin(), runs_.end(), number,
                                  [](uint64_t page, const Run &run) { return page < run.first; });
    if (after != runs_.begin() && number - std::prev(after)->first < std::prev(after)->count) {
        lastRun_ = static_cast<size_t>(std::prev(after) - runs_.begin());
        return store_.get() + (std::prev(after)->at + number - std::prev(after)->first) * kPage;
    }
    auto unread = std::lower_bound(unreadable_.begin(), unreadable_.end(), number);
    if (unread != unreadable_.end() && *unread == number) return nullptr;
    uint64_t asked = readPages_ < window_ ? window_ : 1;
    if (after != runs_.end()) asked = std::min(asked, after->first - number);
    if (readPages_ + asked > storePages_) {
        // Not zeroed: only what the kernel wrote is ever read.
        uint64_t grown = std::max(2 * storePages_, readPages_ + asked);
        std::unique_ptr<char[]> store(new char[grown * kPage]);
        if (readPages_ > 0) std::memcpy(store.get(), store_.get(), readPages_ * kPage);
        store_ = std::move(store);
        storePages_ = grown;
    }
    char *bytes = store_.get() + readPages_ * kPage;
    struct iovec local = {bytes, asked * kPage};
    struct iovec remote = {reinterpret_cast<void *>(number * kPage), asked * kPage};
    ssize_t got = process_vm_readv(pid_, &local, 1, &remote, 1, 0);
    if (got < 0 && errno == EPERM) permitted_ = false;
    uint64_t pages = got > 0 ? static_cast<uint64_t>(got) / kPage : 0;
    if (pages == 0) {
        unreadable_.insert(unread, number);
        return nullptr;
    }
    lastRun_ = static_cast<size_t>(after - runs_.begin());
    runs_.insert(after, {number, pages, readPages_});
    readPages_ += pages;
    return bytes;
}

bool RemoteMemory::read(uint64_t address, void *to, size_t size) {
    if (size_t within = static_cast<size_t>(address % kPage); within + size <= kPage) {
        const char *bytes = page(address);
        if (bytes == nullptr) return false;
        std::memcpy(to, bytes + within, size);
        return true;
    }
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

bool linkedAsBuilt(RemoteMemory &memory, const Node *built, int32_t n, uint64_t root, uint64_t sentinel, uint64_t last,
                   ListScratch &scratch) {
    if (n < 1) return false;
    // at[x]: the address of label x (at[0] the sentinel's, at[n + 1] null).
    scratch.at.assign(static_cast<size_t>(n) + 2, 0);
    uint64_t *at = scratch.at.data();
    std::vector<std::pair<const Node *, uint64_t>> &walk = scratch.walk;
    walk.clear();
    walk.emplace_back(built, root);
    Node record{};
    while (!walk.empty()) {
        auto [expected, address] = walk.back();
        walk.pop_back();
        if (address == 0 || !memory.read(address, &record, sizeof record)) return false;
        int32_t x = record.x;
        if (x != expected->x || x < 1 || x > n || at[x] != 0) return false;
        if ((record.left == nullptr) != (expected->left == nullptr)) return false;
        if ((record.right == nullptr) != (expected->right == nullptr)) return false;
        at[x] = address;
        if (expected->right != nullptr) walk.emplace_back(expected->right, addressOf(record.right));
        if (expected->left != nullptr) walk.emplace_back(expected->left, addressOf(record.left));
    }
    if (sentinel == 0 || !memory.read(sentinel, &record, sizeof record)) return false;
    at[0] = sentinel;
    if (addressOf(record.next) != at[1] || last != at[n]) return false;
    // The look has every node's page: read again, they are the same bytes.
    for (int32_t x = 1; x <= n; ++x) {
        if (!memory.read(at[x], &record, sizeof record)) return false;
        if (addressOf(record.prev) != at[x - 1] || addressOf(record.next) != at[x + 1]) return false;
    }
    return true;
}

}  // namespace checker
