#include "reports/digest.h"

#include <openssl/evp.h>

namespace reports {

std::string sha256(const std::string &bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char *>(digest), size);
}

std::string sha256Hex(const std::string &bytes) {
    std::string hex;
    for (unsigned char c : sha256(bytes)) {
        hex += "0123456789abcdef"[c >> 4];
        hex += "0123456789abcdef"[c & 15];
    }
    return hex;
}

}  // namespace reports
