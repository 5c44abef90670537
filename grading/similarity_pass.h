// The similarity pass of a grading, and the command that runs it alone
// over a folder or over reports: which submissions look copied, for a
// person to look at; nothing here decides a mark.
#pragma once

#include <string>
#include <vector>

#include "grading/submissions.h"
#include "similarity/compare.h"

namespace grading {

/*
 * What a similarity pass is told: whether it runs, the threshold of a
 * reported pair (from 0 to 1), and the files the course gave everyone
 * (none given: the README's example and asignar_prev.h).
 */
struct SimilarityOptions {
    bool asked = false;
    double threshold = similarity::Params{}.threshold;
    std::vector<std::string> base;
};

// Returns the comparison of the files of submissions (those that have one)
// against options' base, read with the lexer beside this program, at most
// jobs children at once; throws std::runtime_error when a base file cannot
// be read.
similarity::Comparison compareSubmissions(const std::vector<Submission> &submissions, const SimilarityOptions &options,
                                          int jobs);

}  // namespace grading
