/*
 * Checks the text's shape first, then its value.
 */
#include "judging/measurement.h"

namespace judging {
std::optional<int32_t> parseReferenceText(const std::string &text) {
    // At most ten digits pass, so the 64-bit value cannot overflow; 2147483648 gets through here
    // and fails the INT32_MAX check.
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

}  // namespace judging
