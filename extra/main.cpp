// asignarprev-extra: the extended checks and the linking profile of the
// solution it is linked with.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "extra/profile.h"
#include "extra/suites.h"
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
    harness::installExitGuard();
    if (argc != 1 && argc != 3) {
        std::fputs("Use: asignarprev-extra [--semilla N]\n", stderr);
        return 2;
    }
    std::printf("Pruebas extendidas de asignarPrev (semilla %llu)\n", static_cast<unsigned long long>(seed));
    extra::runChecks(seed);
    std::puts("Todas las pruebas extendidas pasaron");
    std::puts("Perfil del enlazado, contra la solucion de referencia:");
    std::fflush(stdout);
    std::vector<extra::SizeTime> sizes = extra::profileLinking(asignarPrev, asignarPrevReferencia);
    std::printf(harness::kLinkRatioFormat, extra::linkRatio(sizes));
    std::printf(harness::kGrowthFormat, extra::growthExponent(sizes));
    harness::markVerdictReached();
    return 0;
}
