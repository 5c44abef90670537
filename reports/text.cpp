#include "reports/text.h"

#include <algorithm>
#include <cstring>

namespace grading {
namespace {

// Returns text made printable, but for the characters of kept, which stay.
std::string escaped(const std::string &text, const std::string &kept) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (kept.find(text[i]) != std::string::npos) {
            out += text[i++];
        } else {
            i = run::appendPrintable(out, text, i);
        }
    }
    return out;
}

// Returns field in quotes, its quotes doubled.
std::string quoted(const std::string &field) {
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Returns field as one CSV cell: behind a ' when value (what it shows)
// begins as a formula would, and quoted where it must be.
std::string csvCell(const std::string &field, const std::string &value) {
    bool formula = !value.empty() && std::strchr("=+-@\t\r", value[0]) != nullptr;
    if (!formula) return csvQuoted(field);
    return quoted("'" + field);
}

// Returns shown (printable already) with &, <, >, " and ' escaped.
std::string markupOf(const std::string &shown) {
    std::string escaped;
    for (char c : shown) {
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

}  // namespace

std::string printableLines(const std::string &text) { return escaped(text, "\n"); }

namespace {

// Returns where to cut text, at most at cut: before the blank that ends its
// last whole word there, unless that leaves less than half of it.
size_t wordCut(const std::string &text, size_t cut) {
    if (cut >= text.size() || text[cut] == ' ') return cut;
    size_t blank = text.rfind(' ', cut);
    return blank != std::string::npos && blank >= cut / 2 ? blank : cut;
}

}  // namespace

void clipPrintable(std::string &text, size_t bytes) {
    std::string shown;
    size_t cut = 0;
    for (size_t i = 0; i < text.size();) {
        i = run::appendPrintable(shown, text, i);
        if (shown.size() > bytes) {
            text = text.substr(0, wordCut(text, cut)) + "...";
            return;
        }
        if (shown.size() + 3 <= bytes) cut = i;
    }
}

std::string csvField(const std::string &value) { return csvCell(printable(value), value); }

std::string csvText(const std::string &text) { return csvCell(text, text); }

std::string csvQuoted(const std::string &field) {
    return field.find_first_of(",\"\r\n") == std::string::npos ? field : quoted(field);
}

std::string htmlEscape(const std::string &text) {
    // Line feeds stay, for the blocks of lines that the page shows as they are.
    return markupOf(printableLines(text));
}

std::string htmlText(const std::string &text) { return markupOf(escaped(text, "\n\t\\")); }

size_t characterCount(const std::string &text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

std::string clipCharacters(const std::string &text, size_t width) {
    if (characterCount(text) <= width) return text;
    size_t cut = 0;
    for (size_t count = 0; cut < text.size(); ++cut) {
        bool starts = (static_cast<unsigned char>(text[cut]) & 0xc0) != 0x80;
        if (starts && ++count > width - 3) break;
    }
    return text.substr(0, wordCut(text, cut)) + "...";
}

std::string padCharacters(const std::string &text, size_t width) {
    size_t count = characterCount(text);
    return count >= width ? text : text + std::string(width - count, ' ');
}

std::string sortingKey(const std::string &name) {
    // Latin-1's letters from U+00C0 (capitals, then the same 32 in lower
    // case), each as the letters it sorts as; U+00D7 and U+00F7 are signs,
    // and sort after every letter.
    static const char *const kLatin[] = {"a", "a",    "a", "a", "a", "a", "ae",    "c", "e",  "e", "e",
                                         "e", "i",    "i", "i", "i", "d", "n\x7f", "o", "o",  "o", "o",
                                         "o", "\x7f", "o", "u", "u", "u", "u",     "y", "th", "ss"};
    std::string key;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        unsigned char next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        if ((c == 0xc3) && (next & 0xc0) == 0x80) {
            key += next == 0xbf ? "y" : kLatin[(next & 0x3f) % 32];  // U+00FF shares U+00DF's place
            ++i;
        } else {
            key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return key;
}

}  // namespace grading
