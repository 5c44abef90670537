/*
 * Compares what nm lists for a solution's object with what it lists for the judge's archives, and
 * adds what a scan of the source finds. The judge's symbols are read first, since every comparison
 * takes them; a caller can run the nm job itself and pass its output on, or have both steps done
 * at once.
 */
#include "forgery.h"

#include "child.h"
#include "judge_output.h"

namespace outside {

JudgeSymbols readJudgeSymbols(const std::string &kit, const std::string &tempRoot) {
    std::vector<std::string> argv = {"nm", "-P"};
    // The kit prints one archive per line; all go to a single nm call, so one output covers them.
    for (const std::string &archive : splitLines(runForOutput({kit, "--archivos"}, tempRoot))) {
        argv.push_back(archive);
    }
    return judgeSymbols(runForOutput(argv, tempRoot));
}

Job symbolsJob(const std::string &object) { return {{"nm", "-P", object}, kToolLimits}; }

std::vector<Finding> findingsOf(const std::string &nmOut, const std::string &source, const JudgeSymbols &judge) {
    std::vector<Finding> findings = symbolFindings(parseNm(nmOut), judge);
    std::vector<Finding> assembly = inlineAssembly(readFile(source));
    // Symbol findings stay ahead of assembly ones, and the warnings keep that order.
    findings.insert(findings.end(), assembly.begin(), assembly.end());
    return findings;
}

std::vector<Finding> readFindings(const std::string &object, const std::string &source, const JudgeSymbols &judge,
                                  const std::string &tempRoot) {
    std::string nmOut;
    runJobs({symbolsJob(object)}, 1, tempRoot, [&](size_t, Child &child) { nmOut = child.out; });
    return findingsOf(nmOut, source, judge);
}

std::vector<std::string> findingWarnings(const std::vector<Finding> &findings) {
    std::vector<std::string> warnings;
    for (const Finding &finding : findings) warnings.push_back(finding.name + ": " + finding.reason);
    return warnings;
}

void flagFindings(Outcome &outcome, const std::vector<Finding> &findings) {
    // Without findings the earlier verdict and diagnostic stay; otherwise both are overwritten.
    if (findings.empty()) return;
    outcome.verdict = "sospechosa";
    outcome.diagnostic = "lo que la solucion llama o define: " + describeFindings(findings);
}

}  // namespace outside
