// How a class is compared. Each document's k-grams are hashed; winnowing
// keeps a few of those no base file holds as its fingerprints, and an
// index from each fingerprint to the documents that hold it gives the pairs
// that share any (a fingerprint that half of the class holds counts 0 and
// joins none), so that a class costs about its tokens and its likely
// pairs, not all of its pairs. Such a pair is then matched on every k-gram,
// both files' sorted by hash: a file's token that a shared k-gram covers
// counts the weight of the rarest such k-gram (rarityWeight of how many
// documents hold it), at most the weight of the rarest of its own k-grams
// over it, and a file's cover is those counts over what its own tokens
// (those no base k-gram covers) weigh, at least kLeastOwnWeight. Code that
// most of the class shares thus weighs little on both sides of the share.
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

// A document ready to pair: which of its tokens are its own (no base k-gram covers them), its fingerprints (the
// index's), every k-gram sorted by hash (the matches') and whether the base holds each (by its start), what each own
// token weighs (the weight of the rarest own k-gram over it) and what they weigh together.
struct Prepared {
    std::vector<bool> own;
    std::vector<Fingerprint> fingerprints;
    std::vector<Fingerprint> sorted;
    std::vector<bool> baseGram;
    std::vector<double> weight;
    double ownWeight = 0;
};

Prepared prepare(const Document &document, const std::set<uint64_t> &baseHashes, int k, int w) {
    Prepared prepared;
    std::vector<uint64_t> hashes = kgramHashes(document.tokens, k);
    prepared.own.assign(document.tokens.size(), true);
    for (size_t i = 0; i < hashes.size(); ++i) {
        prepared.sorted.push_back({hashes[i], static_cast<uint32_t>(i)});
        prepared.baseGram.push_back(baseHashes.count(hashes[i]) != 0);
        if (!prepared.baseGram.back()) continue;
        std::fill(prepared.own.begin() + static_cast<long>(i), prepared.own.begin() + static_cast<long>(i) + k, false);
    }
    std::sort(prepared.sorted.begin(), prepared.sorted.end(), [](const Fingerprint &x, const Fingerprint &y) {
        return x.hash != y.hash ? x.hash < y.hash : x.start < y.start;
    });
    for (const Fingerprint &f : winnow(hashes, w)) {
        if (baseHashes.count(f.hash) == 0) prepared.fingerprints.push_back(f);
    }
    return prepared;
}

// Weighs each own token of prepared by the rarest of its own k-grams.
void weigh(Prepared &prepared, const std::unordered_map<uint64_t, double> &weights, int k) {
    prepared.weight.assign(prepared.own.size(), 0);
    for (const Fingerprint &f : prepared.sorted) {
        if (prepared.baseGram[f.start]) continue;
        double weight = weights.at(f.hash);
        for (uint32_t t = f.start; t < f.start + static_cast<uint32_t>(k); ++t) {
            prepared.weight[t] = std::max(prepared.weight[t], weight);
        }
    }
    prepared.ownWeight = 0;
    for (size_t t = 0; t < prepared.own.size(); ++t) {
        if (prepared.own[t]) prepared.ownWeight += prepared.weight[t];
    }
}

// A shared k-gram's place in both files.
struct Match {
    uint32_t startA, startB;
};

// The most places of one k-gram in one file that a pair matches: a line
// repeated many times says no more after a few.
constexpr size_t kPlacesMatched = 4;

// A file's own code weighs at least this much in its cover: a file whose
// own code is a few tokens (the course's example with a name changed) says
// little of a copy, however well they match.
constexpr double kLeastOwnWeight = 20;

// The most lines a fragment steps over between two of its tokens: a comment
// or a debug line between them, not code moved from elsewhere.
constexpr uint32_t kLinesApart = 3;

Pair pairOf(const Document &a, const Document &b, const Prepared &pa, const Prepared &pb,
            const std::unordered_map<uint64_t, double> &weights, int k) {
    // Both sorted by hash: a merge finds every k-gram they share.
    std::vector<Match> matches;
    std::vector<double> creditA(a.tokens.size(), 0), creditB(b.tokens.size(), 0);
    for (size_t i = 0, j = 0; i < pa.sorted.size() && j < pb.sorted.size();) {
        uint64_t h = pa.sorted[i].hash;
        if (h < pb.sorted[j].hash) {
            ++i;
        } else if (pb.sorted[j].hash < h) {
            ++j;
        } else {
            size_t endA = i, endB = j;
            while (endA < pa.sorted.size() && pa.sorted[endA].hash == h) ++endA;
            while (endB < pb.sorted.size() && pb.sorted[endB].hash == h) ++endB;
            // A base k-gram matches too, and counts nothing.
            double weight = pa.baseGram[pa.sorted[i].start] ? 0 : weights.at(h);
            auto credit = [&](std::vector<double> &to, const Prepared &p, size_t from, size_t end) {
                for (size_t x = from; x < end; ++x) {
                    for (uint32_t t = p.sorted[x].start; t < p.sorted[x].start + static_cast<uint32_t>(k); ++t) {
                        to[t] = std::max(to[t], weight);
                    }
                }
            };
            credit(creditA, pa, i, endA);
            credit(creditB, pb, j, endB);
            for (size_t x = i; x < std::min(endA, i + kPlacesMatched) && weight > 0; ++x) {
                for (size_t y = j; y < std::min(endB, j + kPlacesMatched); ++y) {
                    matches.push_back({pa.sorted[x].start, pb.sorted[y].start});
                }
            }
            i = endA;
            j = endB;
        }
    }
    // A token counts what the rarest match over it weighs, at most its own weight.
    auto covered = [](const Prepared &p, const std::vector<double> &credit) {
        double sum = 0;
        for (size_t t = 0; t < credit.size(); ++t) {
            if (p.own[t]) sum += std::min(credit[t], p.weight[t]);
        }
        return sum;
    };
    double coveredA = covered(pa, creditA), coveredB = covered(pb, creditB);
    Pair pair{a.name, b.name, 0, 0, 0, {}};
    double wa = std::max(pa.ownWeight, kLeastOwnWeight), wb = std::max(pb.ownWeight, kLeastOwnWeight);
    pair.coverA = coveredA / wa;
    pair.coverB = coveredB / wb;
    pair.score = (coveredA + coveredB) / (wa + wb);
    std::sort(matches.begin(), matches.end(), [](const Match &x, const Match &y) {
        return x.startA != y.startA ? x.startA < y.startA : x.startB < y.startB;
    });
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
    // A run's tokens follow its files' lines but where a rewrite moved code
    // (an inlined body, functions in code order): there it breaks in two.
    auto step = [](uint32_t before, uint32_t after) { return after < before || after > before + kLinesApart; };
    for (const auto &[diagonal, list] : runs) {
        for (const auto &[from, to] : list) {
            for (uint32_t t = from, start = from; t < to; ++t) {
                auto tb = static_cast<uint32_t>(t + diagonal);
                if (t + 1 < to && !step(a.tokens[t].line, a.tokens[t + 1].line) &&
                    !step(b.tokens[tb].line, b.tokens[tb + 1].line)) {
                    continue;
                }
                auto sb = static_cast<uint32_t>(start + diagonal);
                pair.fragments.push_back(
                    {a.tokens[start].line, a.tokens[t].line, b.tokens[sb].line, b.tokens[tb].line, t + 1 - start});
                start = t + 1;
            }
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
    std::unordered_map<uint64_t, size_t> count;
    for (const Prepared &p : prepared) {
        for (size_t i = 0; i < p.sorted.size(); ++i) {
            if (i == 0 || p.sorted[i].hash != p.sorted[i - 1].hash) ++count[p.sorted[i].hash];
        }
    }
    std::unordered_map<uint64_t, double> weights;
    for (const auto &[hash, c] : count) weights[hash] = rarityWeight(c, documents.size());
    for (Prepared &p : prepared) weigh(p, weights, params.k);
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
