// asignarprev-guard [--sanitizado] -- PROGRAM [ARGS...]: runs PROGRAM under
// the guard's filter (run/guard.h), the sanitized one with --sanitizado.
#include <cstdio>
#include <cstring>

#include "run/guard.h"

int main(int argc, char **argv) {
    run::Guard guard = run::Guard::kPlain;
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--sanitizado") == 0) {
        guard = run::Guard::kSanitized;
        ++first;
    }
    if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;
    if (first >= argc) {
        std::fputs("Use: asignarprev-guard [--sanitizado] -- PROGRAMA [ARGUMENTOS...]\n", stderr);
        return 2;
    }
    return run::runGuarded(guard, argv + first);
}
