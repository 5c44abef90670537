// Untrusted text made safe to show: the printable form every text report
// uses, and its CSV and HTML (or XML) escapes.
#pragma once

#include <cstddef>
#include <string>

#include "run/printable.h"

namespace reports {

// The terminal's escape, shared with the commands below this layer.
using run::printable;
using run::printableSequence;

// Returns text as printable does, but for its line feeds, which stay: a
// block of lines shown as it is.
std::string printableLines(const std::string &text);

// Cuts text where its printable form would pass bytes, ending it with "...",
// so that the cap holds for its escaped form as well, and before a word
// that would be cut (unless that leaves less than half); shorter text stays.
void clipPrintable(std::string &text, size_t bytes);

// Returns value as one CSV field: printable, behind a ' when it begins with
// =, +, -, @, a tab or a carriage return (which a spreadsheet would take for
// a formula), and quoted when it holds a comma or a quote or was disarmed.
std::string csvField(const std::string &value);

// Returns a text of the grader's own, whose line feeds stay (a feedback
// comment), as one CSV field, disarmed and quoted as csvField does.
std::string csvText(const std::string &text);

// Returns how many characters text holds: its bytes less UTF-8's
// continuation bytes.
size_t characterCount(const std::string &text);

// Returns text cut to at most width characters, ending with "..." where it
// was cut, never inside a UTF-8 sequence, nor inside a word (unless that
// leaves less than half).
std::string clipCharacters(const std::string &text, size_t width);

// Returns text with blanks after it up to width characters.
std::string padCharacters(const std::string &text, size_t width);

// Returns a key that sorts names as people read them, by ICU's Spanish
// collation: case and accents after the letters, ñ after n (keys compare as
// bytes); throws std::runtime_error where ICU has no such collation.
std::string sortingKey(const std::string &name);

// Returns whether name a comes before b as people sort names (sortingKey;
// equal keys by their bytes): the one order of every report.
bool sortsBefore(const std::string &a, const std::string &b);

// Returns a platform's own field as it was, quoted only where CSV needs it
// (a comma, a quote, a line break): never disarmed, for a file read back.
std::string csvQuoted(const std::string &field);

// Returns text made printable, with &, <, >, " and ' escaped for HTML and XML.
std::string htmlEscape(const std::string &text);

// Returns text for a page that a browser shows: as htmlEscape, but tabs and
// backslashes stay as themselves.
std::string htmlText(const std::string &text);

}  // namespace reports
