#include "run/printable.h"

#include <cstdint>
#include <cstdio>

namespace run {

size_t printableSequence(const std::string &text, size_t i) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0x20 && lead < 0x7f) return 1;
    size_t length = lead >= 0xf5 ? 0 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    uint32_t code = lead & (0x7fu >> length);
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xc0) != 0x80) return 0;
        code = code << 6 | (next & 0x3fu);
    }
    const uint32_t least[] = {0, 0, 0xa0, 0x800, 0x10000};
    bool surrogate = code >= 0xd800 && code < 0xe000;
    if (code < least[length] || code > 0x10ffff || surrogate || code == 0xfffe || code == 0xffff) return 0;
    return length;
}

size_t appendPrintable(std::string &out, const std::string &text, size_t i) {
    size_t length = text[i] == '\\' ? 0 : printableSequence(text, i);
    if (length > 0) {
        out.append(text, i, length);
        return i + length;
    }
    switch (text[i]) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default: {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[i]));
            out += escape;
        }
    }
    return i + 1;
}

std::string printable(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size();) i = appendPrintable(out, text, i);
    return out;
}

}  // namespace run
