// Reading a class for the similarity pass: each file's bytes, and its
// tokens from the lexer's own program (asignarprev-tokens), run as children
// under limits, a batch of files each; a batch that fails is read again a
// file a child, so that a file that stops its lexer is the only one lost.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "similarity/compare.h"

namespace similarity {

// The largest file that is compared; a larger one is left unread.
constexpr size_t kMostSourceBytes = size_t{1} << 20;

// A file to read, and the name it is compared under.
struct Source {
    std::string name;
    std::string path;
};

// What a class's files gave: a document for each file read, in the order
// given, and the name of each file that could not be, with why.
struct Read {
    std::vector<Document> documents;
    std::vector<std::pair<std::string, std::string>> unread;
};

// Reads sources with the lexer program at lexer, at most jobs children at
// once, each in a folder below tempRoot.
Read readSources(const std::vector<Source> &sources, const std::string &lexer, const std::string &tempRoot, int jobs);

// Returns the lines of the first ```c block of markdown (the README's
// example solution), or "" when it has none.
std::string firstCodeBlock(const std::string &markdown);

}  // namespace similarity
