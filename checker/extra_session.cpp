#include "checker/extra_session.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "checker/mirror.h"
#include "checker/process_clock.h"
#include "harness/judge_lines.h"
#include "tree/tree.h"

namespace checker {
namespace {

using harness::ReportKind;

// A step of no links, timed this many times: the least is the pauses' cost.
constexpr int kPauseSamples = 16;

uint64_t addressOf(const Node *node) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)); }

// Reads the record at address from memory, or ends the run.
Node readOrFail(RemoteMemory &memory, uint64_t address) {
    Node record{};
    if (!memory.read(address, &record, sizeof record)) fail(harness::kUnreadableText);
    return record;
}

}  // namespace

RemoteSession::RemoteSession(Channel &channel, pid_t pid, bool namingTrees)
    : channel_(channel), pid_(pid), memory_(pid), namingTrees_(namingTrees) {}

Node *RemoteSession::localOf(uint64_t address) {
    if (address == 0) return nullptr;
    auto found = local_.find(address);
    return found != local_.end() ? found->second : &outside_;
}

void RemoteSession::pair(const extra::TestTree &tree, uint64_t root) {
    std::unordered_map<const Node *, size_t> position;
    for (size_t i = 0; i < tree.nodes.size(); ++i) position[tree.nodes[i]] = i;
    std::vector<uint64_t> remote(tree.nodes.size(), 0);
    // Both trees walked together, from the links as built on this side.
    std::vector<std::pair<const Node *, uint64_t>> pending = {{tree.root, root}};
    size_t seen = 0;
    while (!pending.empty()) {
        auto [node, address] = pending.back();
        pending.pop_back();
        if ((node == nullptr) != (address == 0)) fail(harness::kAlteredTreeText);
        if (node == nullptr) continue;
        size_t at = position.at(node);
        Node record = readOrFail(memory_, address);
        if (++seen > tree.nodes.size() || remote[at] != 0 || record.x != tree.x[at]) fail(harness::kAlteredTreeText);
        remote[at] = address;
        pending.emplace_back(tree.left[at], addressOf(record.left));
        pending.emplace_back(tree.right[at], addressOf(record.right));
    }
    for (size_t i = 0; i < remote.size(); ++i) {
        local_[remote[i]] = tree.nodes[i];
        remote_[tree.nodes[i]] = remote[i];
    }
    twins_.emplace_back(&tree, std::move(remote));
}

Node *RemoteSession::link(const extra::TestTree &tree, Node *pv, const std::string &description, bool behindTree) {
    if (namingTrees_) std::printf("%s%s\n", harness::kMemoryTreePrefix, description.c_str());
    harness::CallReport before = channel_.next(ReportKind::kExtraBefore, calls_);
    memory_.look(tree.nodes.size() * sizeof(Node));
    linking_ = description;
    if (behindTree) {
        auto behind = remote_.find(pv);
        if (behind == remote_.end() || behind->second != before.last) fail(harness::kAlteredTreeText);
    } else {
        // A new list, behind null or behind an entry node.
        local_.clear();
        remote_.clear();
        twins_.clear();
        if ((pv == nullptr) != (before.last == 0)) fail(harness::kAlteredTreeText);
        if (pv != nullptr) {
            Node entry = readOrFail(memory_, before.last);
            uint64_t self = before.last;
            if (entry.x != pv->x || addressOf(entry.left) != self || addressOf(entry.right) != self ||
                addressOf(entry.prev) != self || addressOf(entry.next) != self) {
                fail(harness::kAlteredTreeText);
            }
            local_[self] = pv;
            remote_[pv] = self;
        }
    }
    pair(tree, before.root);
    harness::CallReport after{};
    try {
        after = channel_.next(ReportKind::kExtraAfter, calls_++, pid_, extra::kTreeSeconds);
    } catch (const Channel::TimedOut &) {
        std::string line = description + harness::kExtraTimeLimitText + std::to_string(extra::kTreeSeconds) + " s\n";
        fail(line.c_str());
    }
    linking_.clear();
    return localOf(after.last);
}

std::optional<std::string> RemoteSession::check(const std::vector<const extra::TestTree *> &trees,
                                                const extra::EntryNode &entry, const Node *pv,
                                                const std::string &description) {
    size_t nodes = 0;
    for (const extra::TestTree *tree : trees) nodes += tree->nodes.size();
    memory_.look(nodes * sizeof(Node));
    auto copy = [&](Node *twin, uint64_t address) {
        Node record = readOrFail(memory_, address);
        *twin = Node{record.x, localOf(addressOf(record.left)), localOf(addressOf(record.right)),
                     localOf(addressOf(record.prev)), localOf(addressOf(record.next))};
    };
    for (const extra::TestTree *tree : trees) {
        auto twin = std::find_if(twins_.begin(), twins_.end(), [&](const auto &known) { return known.first == tree; });
        if (twin == twins_.end()) fail(harness::kAlteredTreeText);
        for (size_t i = 0; i < tree->nodes.size(); ++i) copy(tree->nodes[i], twin->second[i]);
    }
    if (entry.node != nullptr) copy(entry.node, remote_.at(entry.node));
    return Session::check(trees, entry, pv, description);
}

RemoteTimer::RemoteTimer(Channel &channel, pid_t pid) : channel_(channel), pid_(pid) {
    channel_.next(ReportKind::kProfileStep, steps_++);
    pauseNs_ = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < kPauseSamples; ++i) {
        pauseNs_ = std::min(pauseNs_, stepNs(extra::profileStep(extra::StepKind::kSolution, 0)));
    }
}

int64_t RemoteTimer::stepNs(int32_t step) {
    int64_t before = readClock(pid_, Clock::kExact);
    channel_.setReply(step);
    channel_.next(ReportKind::kProfileStep, steps_++);
    int64_t after = readClock(pid_, Clock::kExact);
    if (before < 0 || after < 0) fail(harness::kUnreadableText);
    return after - before;
}

void RemoteTimer::useTree(int n, int shape) {
    stepNs(extra::profileStep(extra::StepKind::kTree, n * tree::kShapeCount + shape));
}

double RemoteTimer::linkUs(bool solution, int links) {
    int64_t ns = stepNs(extra::profileStep(solution ? extra::StepKind::kSolution : extra::StepKind::kReference, links));
    // A pause shorter than the least measured leaves the whole step, which
    // can only overstate a link; a link never takes less than a nanosecond.
    int64_t linksNs = ns > pauseNs_ ? ns - pauseNs_ : ns;
    return std::max(static_cast<double>(linksNs) / links, 1.0) / 1000;
}

void RemoteTimer::releaseTree() { stepNs(extra::profileStep(extra::StepKind::kTree, 0)); }

void RemoteTimer::end() { channel_.setReply(0); }

}  // namespace checker
