// Narrowing of 64-bit results to the 32-bit values that the judge prints.
#pragma once

#include <cstdint>

namespace harness {

// Returns the low 32 bits of v read as a signed value, without relying on the
// compiler's choice for out-of-range conversions.
inline int32_t low32(int64_t v) {
    uint32_t bits = static_cast<uint32_t>(v);
    if (bits <= static_cast<uint32_t>(INT32_MAX)) return static_cast<int32_t>(bits);
    return static_cast<int32_t>(bits - 0x80000000u) + INT32_MIN;
}

}  // namespace harness
