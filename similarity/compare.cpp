// How a class is compared. Each document's k-grams are hashed; those that
// a base file holds are dropped, and winnowing keeps a few of the rest as
// its fingerprints, so that a class costs about its tokens, not its pairs
// of tokens. An index from each fingerprint to the documents that hold it
// gives the pairs that share any (a fingerprint that half of the class
// holds counts 0 and joins none). For each such pair the shared
// fingerprints, each weighed by rarityWeight, cover tokens of both files:
// a token counts the weight of the rarest match over it, and a file's
// cover is those counts over its own tokens (those no base k-gram covers).
// Matches on one diagonal (the same offset in both files) make a fragment.
// Everything is sorted by name first, so the order of the input never
// shows.
#include "similarity/compare.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

namespace similarity {
namespace {

// A hash that mixes every bit of its input into every bit of its output
// (splitmix64's finaliser).
uint64_t mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A document ready to pair: its fingerprints, each with where it starts,
// and which of its tokens are its own (no base k-gram covers them).
struct Prepared {
    std::vector<Fingerprint> fingerprints;
    std::vector<bool> own;
    size_t ownCount = 0;
};

Prepared prepare(const Document &document, const std::set<uint64_t> &baseHashes, int k, int w) {
    Prepared prepared;
    std::vector<uint64_t> hashes = kgramHashes(document.tokens, k);
    prepared.own.assign(document.tokens.size(), true);
    for (size_t i = 0; i < hashes.size(); ++i) {
        if (baseHashes.count(hashes[i]) == 0) continue;
        std::fill(prepared.own.begin() + static_cast<long>(i), prepared.own.begin() + static_cast<long>(i) + k, false);
    }
    prepared.ownCount = static_cast<size_t>(std::count(prepared.own.begin(), prepared.own.end(), true));
    for (const Fingerprint &f : winnow(hashes, w)) {
        if (baseHashes.count(f.hash) == 0) prepared.fingerprints.push_back(f);
    }
    return prepared;
}

// A shared fingerprint's place in both files, and its weight.
struct Match {
    uint32_t startA, startB;
    double weight;
};

// The most places of one fingerprint in one file that a pair matches: a
// line repeated many times says no more after a few.
constexpr size_t kPlacesMatched = 4;

Pair pairOf(const Document &a, const Document &b, const Prepared &pa, const Prepared &pb,
            const std::unordered_map<uint64_t, double> &weights, int k) {
    std::multimap<uint64_t, uint32_t> inB;
    for (const Fingerprint &f : pb.fingerprints) inB.emplace(f.hash, f.start);
    std::vector<Match> matches;
    std::map<uint64_t, size_t> placesA;
    for (const Fingerprint &f : pa.fingerprints) {
        auto weight = weights.find(f.hash);
        if (weight == weights.end() || weight->second <= 0 || ++placesA[f.hash] > kPlacesMatched) continue;
        auto [from, to] = inB.equal_range(f.hash);
        size_t places = 0;
        for (auto it = from; it != to && places < kPlacesMatched; ++it, ++places) {
            matches.push_back({f.start, it->second, weight->second});
        }
    }
    std::sort(matches.begin(), matches.end(), [](const Match &x, const Match &y) {
        return x.startA != y.startA ? x.startA < y.startA : x.startB < y.startB;
    });
    auto cover = [&](const Document &d, const Prepared &p, bool first) {
        std::vector<double> best(d.tokens.size(), 0);
        for (const Match &m : matches) {
            uint32_t start = first ? m.startA : m.startB;
            for (uint32_t t = start; t < start + static_cast<uint32_t>(k); ++t) best[t] = std::max(best[t], m.weight);
        }
        double sum = 0;
        for (size_t t = 0; t < best.size(); ++t) {
            if (p.own[t]) sum += best[t];
        }
        return sum;
    };
    double coveredA = cover(a, pa, true), coveredB = cover(b, pb, false);
    Pair pair{a.name, b.name, 0, 0, 0, {}};
    if (pa.ownCount > 0) pair.coverA = coveredA / static_cast<double>(pa.ownCount);
    if (pb.ownCount > 0) pair.coverB = coveredB / static_cast<double>(pb.ownCount);
    if (pa.ownCount + pb.ownCount > 0) {
        pair.score = (coveredA + coveredB) / static_cast<double>(pa.ownCount + pb.ownCount);
    }
    // A fragment: matches on one diagonal whose k-grams touch or overlap.
    std::map<int64_t, std::vector<std::pair<uint32_t, uint32_t>>> runs;  // diagonal -> its runs [from, to)
    for (const Match &m : matches) {
        auto &onDiagonal = runs[int64_t{m.startB} - int64_t{m.startA}];
        if (!onDiagonal.empty() && m.startA <= onDiagonal.back().second) {
            onDiagonal.back().second = std::max(onDiagonal.back().second, m.startA + static_cast<uint32_t>(k));
        } else {
            onDiagonal.emplace_back(m.startA, m.startA + static_cast<uint32_t>(k));
        }
    }
    for (const auto &[diagonal, list] : runs) {
        for (const auto &[from, to] : list) {
            auto fromB = static_cast<uint32_t>(from + diagonal), toB = static_cast<uint32_t>(to + diagonal);
            pair.fragments.push_back(
                {a.tokens[from].line, a.tokens[to - 1].line, b.tokens[fromB].line, b.tokens[toB - 1].line, to - from});
        }
    }
    std::sort(pair.fragments.begin(), pair.fragments.end(), [](const Fragment &x, const Fragment &y) {
        return std::tie(x.fromA, x.toA, x.fromB, x.toB) < std::tie(y.fromA, y.toA, y.fromB, y.toB);
    });
    return pair;
}

// Returns the groups of three or more that pairs join, as Comparison holds them.
std::vector<std::vector<std::string>> clustersOf(const std::vector<Pair> &pairs) {
    std::map<std::string, std::string> parent;
    std::function<std::string(const std::string &)> root = [&](const std::string &n) {
        auto it = parent.find(n);
        if (it == parent.end() || it->second == n) return n;
        return it->second = root(it->second);
    };
    for (const Pair &p : pairs) {
        parent.emplace(p.a, p.a);
        parent.emplace(p.b, p.b);
        std::string ra = root(p.a), rb = root(p.b);
        if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
    }
    std::map<std::string, std::vector<std::string>> groups;
    for (const auto &[name, unused] : parent) groups[root(name)].push_back(name);
    std::vector<std::vector<std::string>> clusters;
    for (auto &[first, members] : groups) {
        if (members.size() >= 3) clusters.push_back(members);
    }
    return clusters;
}

}  // namespace

std::vector<uint64_t> kgramHashes(const std::vector<Token> &tokens, int k) {
    std::vector<uint64_t> hashes;
    if (k <= 0 || tokens.size() < static_cast<size_t>(k)) return hashes;
    for (size_t i = 0; i + static_cast<size_t>(k) <= tokens.size(); ++i) {
        uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (size_t j = i; j < i + static_cast<size_t>(k); ++j) h = mix(h ^ tokens[j].code);
        hashes.push_back(h);
    }
    return hashes;
}

std::vector<Fingerprint> winnow(const std::vector<uint64_t> &hashes, int w) {
    std::vector<Fingerprint> chosen;
    if (hashes.empty() || w <= 0) return chosen;
    size_t window = std::min(hashes.size(), static_cast<size_t>(w));
    for (size_t end = window; end <= hashes.size(); ++end) {
        size_t least = end - window;
        for (size_t i = least + 1; i < end; ++i) {
            if (hashes[i] <= hashes[least]) least = i;
        }
        if (chosen.empty() || chosen.back().start != least) {
            chosen.push_back({hashes[least], static_cast<uint32_t>(least)});
        }
    }
    return chosen;
}

double rarityWeight(size_t count, size_t size) {
    if (count <= 3) return 1;
    if (2 * count >= size) return 0;
    double s = static_cast<double>(size), c = static_cast<double>(count);
    return std::log(s / (2 * c)) / std::log(s / 6);
}

Comparison compareDocuments(std::vector<Document> documents, std::vector<Document> base, const Params &params) {
    auto byName = [](const Document &x, const Document &y) {
        return x.name != y.name ? x.name < y.name : x.source < y.source;
    };
    std::sort(documents.begin(), documents.end(), byName);
    std::sort(base.begin(), base.end(), byName);
    for (size_t i = 1; i < documents.size(); ++i) {
        if (documents[i].name == documents[i - 1].name) {
            throw std::invalid_argument("la entrega " + documents[i].name + " está dos veces");
        }
    }
    std::set<uint64_t> baseHashes;
    for (const Document &d : base) {
        for (uint64_t h : kgramHashes(d.tokens, params.k)) baseHashes.insert(h);
    }
    std::vector<Prepared> prepared;
    for (const Document &d : documents) prepared.push_back(prepare(d, baseHashes, params.k, params.w));
    // Which documents hold each fingerprint, each once, in order.
    std::unordered_map<uint64_t, std::vector<uint32_t>> holders;
    for (size_t i = 0; i < prepared.size(); ++i) {
        for (const Fingerprint &f : prepared[i].fingerprints) {
            std::vector<uint32_t> &list = holders[f.hash];
            if (list.empty() || list.back() != i) list.push_back(static_cast<uint32_t>(i));
        }
    }
    std::unordered_map<uint64_t, double> weights;
    for (const auto &[hash, list] : holders) weights[hash] = rarityWeight(list.size(), documents.size());
    // The pairs that share a fingerprint that counts, found from each document's.
    std::vector<Pair> pairs;
    std::vector<char> seen(documents.size(), 0);
    for (size_t i = 0; i < prepared.size(); ++i) {
        std::vector<uint32_t> partners;
        for (const Fingerprint &f : prepared[i].fingerprints) {
            if (weights[f.hash] <= 0) continue;
            for (uint32_t j : holders[f.hash]) {
                if (j > i && !seen[j]) {
                    seen[j] = 1;
                    partners.push_back(j);
                }
            }
        }
        for (uint32_t j : partners) seen[j] = 0;
        std::sort(partners.begin(), partners.end());
        for (uint32_t j : partners) {
            Pair p = pairOf(documents[i], documents[j], prepared[i], prepared[j], weights, params.k);
            if (p.score >= params.threshold) pairs.push_back(std::move(p));
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair &x, const Pair &y) {
        return x.score != y.score ? x.score > y.score : std::tie(x.a, x.b) < std::tie(y.a, y.b);
    });
    Comparison comparison;
    comparison.params = params;
    comparison.clusters = clustersOf(pairs);
    comparison.pairs = std::move(pairs);
    comparison.documents = std::move(documents);
    comparison.base = std::move(base);
    return comparison;
}

}  // namespace similarity
