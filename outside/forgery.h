// Forgery read from outside before a solution runs: what its object file
// calls and defines against what the judge's own code calls and defines, and
// inline assembly in its source. A solution with any finding is sospechosa.
#pragma once

#include <string>
#include <vector>

#include "judge_run.h"
#include "symbols.h"

namespace outside {

// Returns what the judge's own archives call and define, read with nm from
// those that kit (a build's asignarprev-build-judge) links.
JudgeSymbols readJudgeSymbols(const std::string &kit, const std::string &tempRoot);

// Returns the job that lists what the object at object calls and defines,
// for findingsOf.
Job symbolsJob(const std::string &object);

// Returns the findings of a solution from the output nmOut of its
// symbolsJob and its source file source, against judge.
std::vector<Finding> findingsOf(const std::string &nmOut, const std::string &source, const JudgeSymbols &judge);

// Returns the findings of the solution whose object is at object and whose
// source file is source, against judge: symbolsJob run at once, then findingsOf.
std::vector<Finding> readFindings(const std::string &object, const std::string &source, const JudgeSymbols &judge,
                                  const std::string &tempRoot);

// Returns one warning text for each finding.
std::vector<std::string> findingWarnings(const std::vector<Finding> &findings);

// Makes outcome sospechosa, naming the findings, when there are any.
void flagFindings(Outcome &outcome, const std::vector<Finding> &findings);

}  // namespace outside
