#include "reports/merge.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "reports/similarity_report.h"
#include "reports/text.h"

namespace reports {
namespace {

// Returns how much a way of bounding the sandboxes guarantees: a merge
// states the least of its parts'.
int boundRank(const std::string &limitedBy) {
    // A higher number is a stronger bound. An empty or unknown text ranks 0, below proceso, so one
    // report that does not state its bound decides what the merge states.
    if (limitedBy == "cgroup_v2") return 3;
    if (limitedBy == "cgroup_v1") return 2;
    return limitedBy == "proceso" ? 1 : 0;
}

}  // namespace

GradeReport mergeReports(const std::vector<GradeReport> &reports, bool partial) {
    GradeReport merged;
    if (reports.empty()) throw std::runtime_error("no hay informes que unir");
    merged.judgeBuild = reports[0].judgeBuild;
    merged.listing = reports[0].listing;
    merged.shardCount = reports[0].shardCount;
    merged.shards.clear();
    std::map<std::string, bool> seen;
    std::set<std::string> hosts;
    for (const GradeReport &report : reports) {
        merged.isolated = merged.isolated && report.isolated;
        if (&report == &reports[0] || boundRank(report.limitedBy) < boundRank(merged.limitedBy)) {
            merged.limitedBy = report.limitedBy;
        }
        if (report.judgeBuild != merged.judgeBuild) {
            throw std::runtime_error("los informes vienen de compilaciones distintas del juez (" + merged.judgeBuild +
                                     " y " + report.judgeBuild + ")");
        }
        if (report.listing != merged.listing) {
            throw std::runtime_error("los informes son de carpetas de entregas distintas (listados " + merged.listing +
                                     " y " + report.listing + ")");
        }
        if (report.shardCount != merged.shardCount) {
            throw std::runtime_error("los informes son de divisiones distintas: en " +
                                     std::to_string(merged.shardCount) + " y en " + std::to_string(report.shardCount) +
                                     " partes");
        }
        for (int shard : report.shards) {
            if (shard < 1 || shard > merged.shardCount) {
                throw std::runtime_error("un informe dice tener la parte " + shardNames({shard}, merged.shardCount) +
                                         ", que no existe");
            }
            if (std::find(merged.shards.begin(), merged.shards.end(), shard) != merged.shards.end()) {
                throw std::runtime_error("la parte " + shardNames({shard}, merged.shardCount) +
                                         " está en dos informes");
            }
            merged.shards.push_back(shard);
        }
        merged.jobs = std::max(merged.jobs, report.jobs);
        merged.gradedAt = std::max(merged.gradedAt, report.gradedAt);
        if (!report.host.empty()) hosts.insert(report.host);
        merged.referenceRuns = std::max(merged.referenceRuns, report.referenceRuns);
        for (const GradeRecord &record : report.submissions) {
            if (seen[record.name]) throw std::runtime_error("la entrega " + record.name + " está en dos informes");
            seen[record.name] = true;
            merged.submissions.push_back(record);
        }
    }
    std::sort(merged.shards.begin(), merged.shards.end());
    std::vector<int> missing = missingShards(merged);
    if (!missing.empty() && !partial) {
        throw std::runtime_error("faltan las partes " + shardNames(missing, merged.shardCount) +
                                 " (--parcial une las que hay en un informe parcial)");
    }
    merged.partial = !missing.empty();
    std::sort(merged.submissions.begin(), merged.submissions.end(),
              [](const GradeRecord &a, const GradeRecord &b) { return sortsBefore(a.name, b.name); });
    merged.referenceMs = commonReference(merged.submissions);
    for (const std::string &host : hosts) merged.host += (merged.host.empty() ? "" : ", ") + host;
    // The similarity of the whole class, from the documents of every share.
    std::vector<similarity::Comparison> compared;
    for (const GradeReport &report : reports) {
        if (report.similarity) compared.push_back(*report.similarity);
    }
    if (!compared.empty()) merged.similarity = mergeSimilarity(compared);
    return merged;
}

std::vector<int> missingShards(const GradeReport &report) {
    std::vector<int> missing;
    // Walking the numbers upwards gives an ascending result whatever the order of report.shards: a
    // count of 4 with {3, 1} held gives {2, 4}.
    for (int shard = 1; shard <= report.shardCount; ++shard) {
        if (std::find(report.shards.begin(), report.shards.end(), shard) == report.shards.end()) {
            missing.push_back(shard);
        }
    }
    return missing;
}

std::string shardNames(const std::vector<int> &shards, int count) {
    std::string names;
    for (int shard : shards) {
        names += (names.empty() ? "" : ", ") + std::to_string(shard) + "/" + std::to_string(count);
    }
    return names;
}

int32_t commonReference(const std::vector<GradeRecord> &records) {
    int32_t common = 0;
    for (const GradeRecord &record : records) {
        // 0 means no reference and does not break agreement: 400, 0, 400 gives 400, while 400, 410
        // gives 0.
        if (record.referenceMs == 0) continue;
        if (common != 0 && common != record.referenceMs) return 0;
        common = record.referenceMs;
    }
    return common;
}

}  // namespace reports
