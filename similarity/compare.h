// Which submissions of a class look copied from each other: winnowing
// (Schleimer, Wilkerson and Aiken, 2003) over k-grams of normalised tokens,
// the code the course gave everyone left out, and what most of the class
// shares counted for little. Nothing here decides a mark: a person looks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "similarity/tokens.h"

namespace similarity {

// A k-gram's hash and where it starts in its document's tokens.
struct Fingerprint {
    uint64_t hash;
    uint32_t start;
};

// The settings of a comparison: k tokens a k-gram, a window of w k-grams
// (every match of at least k + w - 1 tokens is found), and the score from
// which a pair is reported.
struct Params {
    int k = 12;
    int w = 4;
    double threshold = 0.90;
};

// Returns the hash of every k-gram of tokens, in order (none when tokens are
// fewer than k): it depends on the tokens' codes alone.
std::vector<uint64_t> kgramHashes(const std::vector<Token> &tokens, int k);

// Returns the fingerprints that winnowing selects from hashes: the least of
// each window of w (the rightmost of equals), each once.
std::vector<Fingerprint> winnow(const std::vector<uint64_t> &hashes, int w);

/*
 * One submission as compared: its name, its tokens and its source (shown
 * side by side with another's; the tokens' lines index its lines).
 */
struct Document {
    std::string name;
    std::vector<Token> tokens;
    std::string source;
};

// A run of matching code: lines from..to of each of a pair's two files.
struct Fragment {
    uint32_t fromA, toA, fromB, toB;
    uint32_t tokens;  // of a's, in the run
};

/*
 * Two documents alike (a before b by name). coverA is the share of what a's
 * own tokens (those outside the base) weigh that matches with b, each token
 * weighed by how few of the class share the code around it; score is both
 * files' together. The fragments are in a's order, each once.
 */
struct Pair {
    std::string a, b;
    double score;
    double coverA, coverB;
    std::vector<Fragment> fragments;
};

/*
 * A comparison of a class: its documents sorted by name (each name once),
 * the base's (code the course gave everyone, whose every k-gram is left
 * out), the pairs at or above the threshold (the highest score first, then
 * by names) and their clusters: every group of three or more that pairs
 * join, a copy of a copy, each sorted by name, the groups by their first.
 * unread names the submissions that could not be read, with why.
 */
struct Comparison {
    Params params;
    std::vector<Document> documents;
    std::vector<Document> base;
    std::vector<std::pair<std::string, std::string>> unread;
    std::vector<Pair> pairs;
    std::vector<std::vector<std::string>> clusters;
};

// Returns how much a fingerprint that count of the class's size documents
// hold counts in a match, from 1 (three or fewer) down to 0 (half of the
// class or more).
double rarityWeight(size_t count, size_t size);

// Returns the comparison of documents against base with params: the same
// whatever the order of either; throws std::invalid_argument when two
// documents share a name.
Comparison compareDocuments(std::vector<Document> documents, std::vector<Document> base, const Params &params);

}  // namespace similarity
