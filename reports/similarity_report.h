// The similarity pass in the grader's reports: its JSON both ways, its one
// line in the terminal and its section of the web page. Staff alone see it:
// no student's feedback shows it, and it decides no mark.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "similarity/compare.h"

namespace reports {

// The longest source a report keeps of a document, for the side-by-side view.
constexpr size_t kSimilaritySourceBytes = 64 * 1024;

// Returns comparison as the report's "similarity" object.
nlohmann::json similarityJson(const similarity::Comparison &comparison);

// Returns the comparison that similarityJson wrote; throws what nlohmann's
// reading throws (or std::runtime_error) for anything else.
similarity::Comparison similarityFrom(const nlohmann::json &object);

// Returns the comparison of every document and base of parts together, as
// one comparison of the whole class would give it (the first's settings);
// throws std::runtime_error, naming it, for a submission in two parts.
similarity::Comparison mergeSimilarity(const std::vector<similarity::Comparison> &parts);

// Returns the terminal's line: how many pairs reach the threshold, the
// highest, the clusters and the files left unread.
std::string similarityLine(const similarity::Comparison &comparison);

// Returns the page's section: the pairs, the clusters and each pair's two
// files side by side with the matching lines marked (its script opens
// them); every text of a file escaped.
std::string similaritySection(const similarity::Comparison &comparison);

// Returns a page of its own holding the section alone, for a comparison
// made without a grading: self-contained as the grading's page is.
std::string similarityPage(const similarity::Comparison &comparison);

}  // namespace reports
