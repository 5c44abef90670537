#include "measurement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace judging {
namespace {

const char kTimePrefix[] = "Tiempo = ";
const char kStoppedPrefix[] = "Benchmark detenido tras los arboles de ";

// Returns the offset of the first line of out that starts with prefix, or npos.
size_t findLine(const std::string &out, const char *prefix) {
    for (size_t start = 0; start < out.size();) {
        if (out.compare(start, std::strlen(prefix), prefix) == 0) return start;
        size_t end = out.find('\n', start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::string::npos;
}

}  // namespace

std::optional<int32_t> parseReferenceText(const std::string &text) {
    if (text.size() < 2 || text.size() > 11 || text.back() != '\n' || text[0] == '0') {
        return std::nullopt;
    }
    int64_t value = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

int32_t parseTimeMs(const std::string &out) {
    size_t line = findLine(out, kTimePrefix);
    if (line == std::string::npos) return 0;
    return static_cast<int32_t>(std::strtol(out.c_str() + line + std::strlen(kTimePrefix), nullptr, 10));
}

bool wasStopped(const std::string &out) { return findLine(out, kStoppedPrefix) != std::string::npos; }

std::string beforeBenchmarkResult(const std::string &out) {
    size_t end = std::min(findLine(out, kTimePrefix), findLine(out, kStoppedPrefix));
    return end == std::string::npos ? out : out.substr(0, end);
}

Round leastOfEach(const std::vector<Round> &rounds) {
    Round least = rounds[0];
    for (const Round &round : rounds) {
        least.refMs = std::min(least.refMs, round.refMs);
        least.solutionMs = std::min(least.solutionMs, round.solutionMs);
    }
    return least;
}

}  // namespace judging
