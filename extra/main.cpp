// asignarprev-extra: the extended checks and the linking profile of the
// solution it is linked with. Under a checker (harness/call_report.h) it
// makes the same calls and reports each, and the checker prints, checks
// and times (checker/program_checker.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "extra/profile.h"
#include "extra/sessions.h"
#include "harness/call_report.h"
#include "harness/exit_guard.h"
#include "harness/judge_lines.h"

extern "C" void asignarPrevReferencia(Node *t, Node **pv);

int main(int argc, char **argv) {
    uint64_t seed = std::random_device{}() % 1000000;
    if (argc == 3 && std::strcmp(argv[1], "--semilla") == 0) {
        char *end = nullptr;
        seed = std::strtoull(argv[2], &end, 10);
        if (*argv[2] == '\0' || *end != '\0') argc = 0;
    }
    if (harness::checked() && argc == 3) {
        extra::runChecks(seed, extra::reportingSession());
        extra::followProfile(asignarPrev, asignarPrevReferencia);
        harness::report(harness::ReportKind::kEnd, 0);
        return 0;
    }
    harness::installExitGuard();
    if (argc != 1 && argc != 3) {
        std::fputs("Use: asignarprev-extra [--semilla N]\n", stderr);
        return 2;
    }
    std::printf(harness::kExtraHeadingFormat, static_cast<unsigned long long>(seed));
    extra::OwnSession session;
    extra::runChecks(seed, session);
    std::puts(harness::kExtraPassedLine);
    std::puts(harness::kProfileHeading);
    std::fflush(stdout);
    extra::OwnTimer timer(asignarPrev, asignarPrevReferencia);
    std::vector<extra::SizeTime> sizes = extra::profileLinking(timer);
    std::printf(harness::kLinkRatioFormat, extra::linkRatio(sizes));
    std::printf(harness::kGrowthFormat, extra::growthExponent(sizes));
    harness::markVerdictReached();
    return 0;
}
