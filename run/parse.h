// What a child or a command line gives, read one way everywhere: the first
// line of a text, and a whole number in a range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace run {

// Returns text up to its first line feed, or all of it.
std::string firstLine(const std::string &text);

// Returns text as a whole number from lo to hi (decimal digits only), or
// nothing.
std::optional<int64_t> wholeNumber(const std::string &text, int64_t lo, int64_t hi);

}  // namespace run
