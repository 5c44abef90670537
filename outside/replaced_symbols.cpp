/*
 * Collects the names that the libraries and the judge define, then warns of those that a
 * solution's object defines too. Every list comes from nm through definedSymbols, so names are
 * compared in one form, without versions. The reserved set does not depend on the solution, so one
 * set can serve many objects.
 */
#include "replaced_symbols.h"

#include <cctype>
#include <sstream>

#include "child.h"

namespace outside {

std::set<std::string> definedSymbols(const std::string &path, bool dynamic, const std::string &tempRoot) {
    std::vector<std::string> argv = {"nm", "--defined-only", "-P"};
    if (dynamic) argv.push_back("-D");
    argv.push_back(path);
    std::set<std::string> symbols;
    std::istringstream lines(runForOutput(argv, tempRoot));
    std::string name, type;
    while (lines >> name >> type) {
        std::string rest;
        std::getline(lines, rest);
        // In nm's output an uppercase type marks a global or weak symbol; lowercase local ones
        // cannot replace another file's, so they are skipped.
        if (type.size() == 1 && std::isupper(static_cast<unsigned char>(type[0]))) {
            // "memcpy@@GLIBC_2.14" is kept as "memcpy"; a name without '@' is kept whole.
            symbols.insert(name.substr(0, name.find('@')));
        }
    }
    return symbols;
}

std::set<std::string> reservedSymbols(const std::string &judgeDir, const std::string &tempRoot) {
    std::set<std::string> reserved;
    for (const char *library : {"libc.so.6", "libstdc++.so.6", "libm.so.6"}) {
        std::string path = runForOutput({"cc", std::string("-print-file-name=") + library}, tempRoot);
        // The compiler ends the path with a newline, which would otherwise become part of the file
        // name given to nm.
        path.erase(path.find_last_not_of('\n') + 1);
        std::set<std::string> symbols = definedSymbols(path, true, tempRoot);
        reserved.insert(symbols.begin(), symbols.end());
    }
    std::set<std::string> judge = definedSymbols(judgeDir + "/asignarprev-check", false, tempRoot);
    std::set<std::string> own = definedSymbols(judgeDir + "/solucion.o", false, tempRoot);
    for (const std::string &symbol : judge) {
        if (own.count(symbol) == 0) reserved.insert(symbol);
    }
    // The solution is expected to define this one, so it must never cause a warning.
    reserved.erase("asignarPrev");
    return reserved;
}

std::vector<std::string> replacedSymbolWarnings(const std::string &object, const std::set<std::string> &reserved,
                                                const std::string &tempRoot) {
    std::vector<std::string> warnings;
    for (const std::string &symbol : definedSymbols(object, false, tempRoot)) {
        if (reserved.count(symbol) != 0) {
            warnings.push_back("la solucion define " + symbol + ", que tambien define la biblioteca o el juez");
        }
    }
    return warnings;
}

}  // namespace outside
