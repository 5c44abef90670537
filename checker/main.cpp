// asignarprev-checker [--extendidas | --memoria] -- PROGRAM [ARGUMENT...]:
// runs PROGRAM under the guard's filter (the sanitized one for --memoria)
// and checks it from outside its process: the judge (checker.h), or the
// extended checks or the memory-checked program (program_checker.h). The
// program's lines come out on this program's two streams, and the
// program's own two streams go to descriptors 3 and 4.
#include <sys/prctl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "checker/program_checker.h"
#include "harness/verdict.h"

namespace {

constexpr char kUsage[] = "Use: asignarprev-checker [--extendidas | --memoria] -- PROGRAMA [ARGUMENTOS...]\n";

// Returns the extended checks' seed that args ask for (none, or --semilla
// N), drawn here when none; exits 2 with their usage line otherwise.
uint64_t seedOf(int argc, char **argv) {
    if (argc == 1) return std::random_device{}() % 1000000;
    char *end = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--semilla") == 0) {
        uint64_t seed = std::strtoull(argv[2], &end, 10);
        if (*argv[2] != '\0' && *end == '\0') return seed;
    }
    std::fputs("Use: asignarprev-extra [--semilla N]\n", stderr);
    std::exit(2);
}

}  // namespace

int main(int argc, char **argv) {
    int first = 1;
    const char *mode = first < argc ? argv[first] : "";
    bool extended = std::strcmp(mode, "--extendidas") == 0, memory = std::strcmp(mode, "--memoria") == 0;
    if (extended || memory) ++first;
    if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;
    if (first >= argc) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Line by line, so that whoever watches sees each title as it comes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int programArgc = argc - first;
    char **programArgv = argv + first;
    if (extended) {
        // The seed is the checker's, handed to the program.
        uint64_t seed = seedOf(programArgc, programArgv);
        std::string seedText = std::to_string(seed);
        std::vector<char *> args = {programArgv[0], const_cast<char *>("--semilla"), seedText.data(), nullptr};
        checker::ProgramChecker checker(checker::Program::kExtra, seed);
        return run::runGuarded(run::Guard::kPlain, args.data(), &checker);
    }
    if (memory) {
        // The sanitized filter lets the program trace (its leak checker
        // does): not this process, which no process of its user may then
        // trace or read.
        prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
        checker::ProgramChecker checker(checker::Program::kMemory, 0);
        return run::runGuarded(run::Guard::kSanitized, programArgv, &checker);
    }
    harness::checkArgument(programArgc, programArgv);
    checker::Checker checker(programArgc, programArgv);
    return run::runGuarded(run::Guard::kChecked, programArgv, &checker);
}
