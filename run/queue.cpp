#include "run/queue.h"

#include <sched.h>

#include <algorithm>
#include <list>

namespace run {

namespace {

/*
 * The running children of a group, and as many cores: children[k] runs on
 * cores[k]. A turn gives each child the core of the one after it, so that
 * each sees every core of the group in turn; a child that ends leaves with
 * its core, and a group of one is forgotten.
 */
struct Group {
    std::vector<Child *> children;
    std::vector<int> cores;
};

// Takes the children that ended out of their groups (the others run on
// where they are), before those children are let go.
void forgetEnded(std::vector<Group> &groups) {
    for (Group &group : groups) {
        for (size_t k = group.children.size(); k-- > 0;) {
            if (!group.children[k]->done) continue;
            group.children.erase(group.children.begin() + static_cast<std::ptrdiff_t>(k));
            group.cores.erase(group.cores.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    groups.erase(
        std::remove_if(groups.begin(), groups.end(), [](const Group &group) { return group.children.size() < 2; }),
        groups.end());
}

// Turns the cores of every group by one, all at one look at /proc.
void turnCores(std::vector<Group> &groups) {
    std::vector<std::pair<const Child *, int>> moves;
    for (Group &group : groups) {
        std::rotate(group.cores.begin(), group.cores.begin() + 1, group.cores.end());
        for (size_t k = 0; k < group.children.size(); ++k) moves.push_back({group.children[k], group.cores[k]});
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

std::vector<int> coresForGroup(const std::vector<int> &allowed, const std::vector<int> &taken, size_t count) {
    std::vector<int> order = allowed;
    auto holders = [&](int core) { return std::count(taken.begin(), taken.end(), core); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return holders(a) < holders(b); });
    std::vector<int> cores;
    for (size_t k = 0; k < count; ++k) cores.push_back(order[k % order.size()]);
    return cores;
}

void runQueue(int slots, const std::string &tempRoot, const std::function<std::vector<TaggedJob>(int)> &take,
              const std::function<void(size_t, Child &)> &done, const std::function<void(const Running &)> &tick) {
    // A list, so that a group's children stay where they are while others end.
    std::list<std::pair<size_t, Child>> running;
    std::vector<Group> groups;
    const std::vector<int> allowed = allowedCores();
    int64_t turnedMs = nowMs();   // when every group last turned
    int64_t tickedMs = turnedMs;  // when tick last heard the running children
    try {
        while (true) {
            checkInterrupted();
            int free = slots - static_cast<int>(running.size());
            if (free > 0) {
                std::vector<TaggedJob> jobs = take(free);
                for (size_t i = 0; i < jobs.size();) {
                    // A group: this job and those that follow it, up to the
                    // first not grouped with the next.
                    size_t end = i + 1;
                    while (end < jobs.size() && jobs[end - 1].job.groupedWithNext) ++end;
                    if (end - i == 1) {
                        running.emplace_back(jobs[i].tag, startChild(jobs[i].job, tempRoot));
                        ++i;
                        continue;
                    }
                    std::vector<int> taken;
                    for (const Group &group : groups) taken.insert(taken.end(), group.cores.begin(), group.cores.end());
                    Group group = {{}, coresForGroup(allowed, taken, end - i)};
                    for (size_t k = 0; i < end; ++i, ++k) {
                        jobs[i].job.core = group.cores[k];
                        group.children.push_back(
                            &running.emplace_back(jobs[i].tag, startChild(jobs[i].job, tempRoot)).second);
                    }
                    groups.push_back(std::move(group));
                }
            }
            if (running.empty()) return;
            std::vector<Child *> children;
            Running tagged;
            for (auto &[tag, child] : running) {
                children.push_back(&child);
                tagged.push_back({tag, &child});
            }
            // A child that exits ends the wait: its slot is taken again at once.
            int64_t dueMs = groups.empty() ? tickedMs + kTickMs : std::min(tickedMs + kTickMs, turnedMs + kTurnMs);
            pumpChildren(children, static_cast<int>(std::clamp<int64_t>(dueMs - nowMs(), 0, kTickMs)));
            int64_t now = nowMs();
            if (now - tickedMs >= kTickMs) {
                if (tick) tick(tagged);
                tickedMs = now;
            }
            forgetEnded(groups);
            if (now - turnedMs >= kTurnMs) {
                turnCores(groups);
                turnedMs = nowMs();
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
