// What make judge reads from the reference file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace judging {

// Returns the reference time that text holds when it is exactly what the
// judge's "ref" writes for a positive time: decimal digits without a leading
// zero and one line feed, within the signed 32-bit range; nothing otherwise.
std::optional<int32_t> parseReferenceText(const std::string &text);

}  // namespace judging
