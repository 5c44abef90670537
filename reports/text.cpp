#include "reports/text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace grading {
namespace {

// Appends to out what the terminal shows of the character at text[i] (one
// byte, one UTF-8 sequence, or its escape) and returns the index after it.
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

std::string escaped(const std::string &text, bool keepLineFeeds) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (keepLineFeeds && text[i] == '\n') {
            out += text[i++];
        } else {
            i = appendPrintable(out, text, i);
        }
    }
    return out;
}

// Returns field as one CSV cell: behind a ' when value (what it shows)
// begins as a formula would, and quoted where it must be.
std::string csvCell(const std::string &field, const std::string &value) {
    bool formula = !value.empty() && std::strchr("=+-@\t\r", value[0]) != nullptr;
    if (!formula && field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = formula ? "\"'" : "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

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

std::string printable(const std::string &text) { return escaped(text, false); }

std::string printableLines(const std::string &text) { return escaped(text, true); }

void clipPrintable(std::string &text, size_t bytes) {
    std::string shown;
    size_t cut = 0;
    for (size_t i = 0; i < text.size();) {
        i = appendPrintable(shown, text, i);
        if (shown.size() > bytes) {
            text = text.substr(0, cut) + "...";
            return;
        }
        if (shown.size() + 3 <= bytes) cut = i;
    }
}

std::string csvField(const std::string &value) { return csvCell(printable(value), value); }

std::string csvText(const std::string &text) { return csvCell(text, text); }

std::string htmlEscape(const std::string &text) {
    // Line feeds stay, for the blocks of lines that the page shows as they are.
    std::string escaped;
    for (char c : printableLines(text)) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace grading
