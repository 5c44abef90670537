#include "run/queue.h"

namespace run {

void runQueue(int slots, const std::string &tempRoot, const std::function<std::vector<TaggedJob>(int)> &take,
              const std::function<void(size_t, Child &)> &done, const std::function<void(const Running &)> &tick) {
    std::vector<std::pair<size_t, Child>> running;
    try {
        while (true) {
            checkInterrupted();
            int free = slots - static_cast<int>(running.size());
            if (free > 0) {
                for (TaggedJob &next : take(free)) {
                    running.emplace_back(next.tag, startChild(next.job, tempRoot));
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
