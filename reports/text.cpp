#include "reports/text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace reports {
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
    // One collator for the process, built on first use: Spanish, as CLDR
    // gives it (n before ñ, accents and case after the letters).
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> spanish(icu::Collator::createInstance(icu::Locale("es"), status));
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("ICU no da el orden del español: ") + u_errorName(status));
        return spanish;
    }();
    // Bytes that are not UTF-8 read as U+FFFD; the name itself breaks a tie.
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    std::string key(static_cast<size_t>(collator->getSortKey(text, nullptr, 0)), '\0');
    collator->getSortKey(text, reinterpret_cast<uint8_t *>(key.data()), static_cast<int32_t>(key.size()));
    return key;
}

bool sortsBefore(const std::string &a, const std::string &b) {
    std::string first = sortingKey(a), second = sortingKey(b);
    return first != second ? first < second : a < b;
}

}  // namespace reports
