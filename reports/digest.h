// SHA-256 digests: of a submission's bytes for its kept result, of a name
// for its share, of a gradebook row for the mark that says who wrote it.
#pragma once

#include <string>

namespace reports {

// Returns the SHA-256 of bytes, 32 raw bytes.
std::string sha256(const std::string &bytes);

// Returns the SHA-256 of bytes in lower-case hexadecimal.
std::string sha256Hex(const std::string &bytes);

}  // namespace reports
