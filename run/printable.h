// Untrusted text made fit for a terminal: the one escape of every name,
// byte or line from a submission that a command or a report shows.
#pragma once

#include <cstddef>
#include <string>

namespace run {

// Returns the length of the character at text[i] when it is printable ASCII
// or a valid UTF-8 sequence of a printable character (not C1, a surrogate,
// a non-character or an overlong form), or 0.
size_t printableSequence(const std::string &text, size_t i);

// Appends to out what the terminal shows of the character at text[i] (one
// byte, one UTF-8 sequence, or its escape) and returns the index after it.
size_t appendPrintable(std::string &out, const std::string &text, size_t i);

// Returns text fit for a terminal and every text report: control
// characters (C0, DEL and C1), backslashes and bytes that are not UTF-8 as
// escapes (\n, \t, \r, \\, \xNN); the rest of UTF-8 as it is.
std::string printable(const std::string &text);

}  // namespace run
