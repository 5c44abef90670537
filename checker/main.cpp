// asignarprev-checker -- JUDGE [ARGUMENT]: runs the judge under the guard's
// filter and checks it from outside its process (checker.h); the judge's
// lines come out on this program's two streams, and the judge's own two
// streams go to descriptors 3 and 4.
#include <cstdio>
#include <cstring>

#include "checker/checker.h"
#include "harness/verdict.h"

int main(int argc, char **argv) {
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;
    if (first >= argc) {
        std::fputs("Use: asignarprev-checker -- JUEZ [ARGUMENTO]\n", stderr);
        return 2;
    }
    // Line by line, so that whoever watches sees each title as it comes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int judgeArgc = argc - first;
    char **judgeArgv = argv + first;
    harness::checkArgument(judgeArgc, judgeArgv);
    checker::Checker checker(judgeArgc, judgeArgv);
    return run::runGuarded(run::Guard::kChecked, judgeArgv, &checker);
}
