#include "grading/grading_id.h"

#include <cstdio>

#include "harness/verdict.h"
#include "verdicts/classify.h"
#include "verdicts/jobs.h"

namespace grading {
namespace {

std::string hex(uint64_t value) {
    // Sixteen digits and the closing null; the zero padding keeps the length fixed.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

uint64_t stableHash(const std::string &bytes) {
    uint64_t hash = 14695981039346656037ull;
    // Unsigned overflow wraps modulo 2^64, as the hash needs.
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::string graderRules() {
    run::Limits base = verdicts::judgeLimits(0, 0), perSecond = verdicts::judgeLimits(1000, 0);
    char line[512];
    std::snprintf(line, sizeof line,
                  "versión %d; umbral %d %%; sospechosa si el tiempo impreso y el medido difieren en "
                  "más de %lld ms + %.3f; límite de tiempo real %lld ms más %lld ms por segundo de "
                  "referencia; memoria %lld MiB; salida %lld MiB; %zu líneas de salida propia",
                  kGraderVersion, harness::kThresholdPct, static_cast<long long>(verdicts::kSuspectSlackMs),
                  verdicts::kSuspectFraction, static_cast<long long>(base.wallMs),
                  static_cast<long long>(perSecond.wallMs - base.wallMs),
                  static_cast<long long>(base.addressBytes >> 20), static_cast<long long>(base.outputBytes >> 20),
                  verdicts::kOwnLinesKept);
    return line;
}

std::string gradingBuild(const std::string &judgeBuild) { return judgeBuild + "-" + hex(stableHash(graderRules())); }

std::string listingHash(const std::vector<Submission> &submissions) {
    std::string listing;
    for (const Submission &submission : submissions) {
        // The separators keep the name "ab" with file "c" apart from "a" with "bc". The order of
        // the submissions counts too.
        listing += submission.name + '\0' + submission.file.filename().string() + '\n';
    }
    return hex(stableHash(listing));
}

}  // namespace grading
