#include "run/queue.h"

#include <sched.h>

#include <algorithm>
#include <list>

namespace run {

namespace {

/*
 * Two running children of a pair, and their two cores: first runs on
 * cores[swapped], second on the other, until either ends.
 */
struct Pair {
    Child *first, *second;
    int cores[2];
    bool swapped;
};

// Forgets the pairs of which a child has ended (the other runs on where it
// is), before that child is let go.
void forgetEnded(std::vector<Pair> &pairs) {
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [](const Pair &pair) { return pair.first->done || pair.second->done; }),
                pairs.end());
}

// Swaps the cores of every pair, all at one look at /proc.
void swapCores(std::vector<Pair> &pairs) {
    std::vector<std::pair<const Child *, int>> moves;
    for (Pair &pair : pairs) {
        pair.swapped = !pair.swapped;
        moves.push_back({pair.first, pair.cores[pair.swapped ? 1 : 0]});
        moves.push_back({pair.second, pair.cores[pair.swapped ? 0 : 1]});
    }
    if (!moves.empty()) moveChildren(moves);
}

}  // namespace

std::vector<int> allowedCores() {
    cpu_set_t cores;
    std::vector<int> allowed;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &cores)) allowed.push_back(core);
        }
    }
    if (allowed.empty()) allowed.push_back(0);
    return allowed;
}

std::pair<int, int> coresForPair(const std::vector<int> &allowed, const std::vector<int> &taken) {
    std::vector<int> order = allowed;
    auto holders = [&](int core) { return std::count(taken.begin(), taken.end(), core); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return holders(a) < holders(b); });
    return {order[0], order[order.size() > 1 ? 1 : 0]};
}

void runQueue(int slots, const std::string &tempRoot, const std::function<std::vector<TaggedJob>(int)> &take,
              const std::function<void(size_t, Child &)> &done, const std::function<void(const Running &)> &tick) {
    // A list, so that a pair's children stay where they are while others end.
    std::list<std::pair<size_t, Child>> running;
    std::vector<Pair> pairs;
    const std::vector<int> allowed = allowedCores();
    int64_t swappedMs = nowMs();  // when every pair last swapped
    try {
        while (true) {
            checkInterrupted();
            int free = slots - static_cast<int>(running.size());
            if (free > 0) {
                std::vector<TaggedJob> jobs = take(free);
                for (size_t i = 0; i < jobs.size(); ++i) {
                    if (!jobs[i].job.pairedWithNext || i + 1 == jobs.size()) {
                        running.emplace_back(jobs[i].tag, startChild(jobs[i].job, tempRoot));
                        continue;
                    }
                    std::vector<int> taken;
                    for (const Pair &pair : pairs) taken.insert(taken.end(), pair.cores, pair.cores + 2);
                    auto [one, other] = coresForPair(allowed, taken);
                    jobs[i].job.core = one;
                    jobs[i + 1].job.core = other;
                    Child &first = running.emplace_back(jobs[i].tag, startChild(jobs[i].job, tempRoot)).second;
                    Child &second = running.emplace_back(jobs[i + 1].tag, startChild(jobs[i + 1].job, tempRoot)).second;
                    pairs.push_back({&first, &second, {one, other}, false});
                    ++i;
                }
            }
            if (running.empty()) return;
            std::vector<Child *> children;
            Running tagged;
            for (auto &[tag, child] : running) {
                children.push_back(&child);
                tagged.push_back({tag, &child});
            }
            pumpChildren(children, 50);
            if (tick) tick(tagged);
            forgetEnded(pairs);
            if (nowMs() - swappedMs >= kSwapMs) {
                swapCores(pairs);
                swappedMs = nowMs();
            }
            for (auto it = running.begin(); it != running.end();) {
                if (it->second.done) {
                    done(it->first, it->second);
                    it = running.erase(it);
                } else {
                    ++it;
                }
            }
        }
    } catch (...) {
        for (auto &[tag, child] : running) killChild(child);
        throw;
    }
}

void runJobs(const std::vector<Job> &queue, int jobs, const std::string &tempRoot,
             const std::function<void(size_t, Child &)> &done, const std::function<void(const Running &)> &tick) {
    size_t next = 0;
    auto take = [&](int free) {
        std::vector<TaggedJob> started;
        for (; next < queue.size() && static_cast<int>(started.size()) < free; ++next) {
            started.push_back({next, queue[next]});
        }
        return started;
    };
    runQueue(jobs, tempRoot, take, done, tick);
}

Child runOne(const Job &job, const std::string &tempRoot, const std::function<void(const Child &)> &tick) {
    Child finished;
    runJobs(
        {job}, 1, tempRoot, [&](size_t, Child &child) { finished = std::move(child); },
        [&](const Running &running) {
            if (tick) tick(*running[0].second);
        });
    return finished;
}

}  // namespace run
