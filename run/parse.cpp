#include "run/parse.h"

namespace run {

std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

std::optional<int64_t> wholeNumber(const std::string &text, int64_t lo, int64_t hi) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    int64_t value = std::stoll(text);
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

}  // namespace run
