// The functions that a solution replaces: symbols that its object file
// defines and that the C and C++ libraries or the judge also define.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace outside {

// Returns the global symbols that nm lists as defined in path (with dynamic,
// a shared library's dynamic ones), each without its version.
std::set<std::string> definedSymbols(const std::string &path, bool dynamic, const std::string &tempRoot);

// Returns the symbols that the C and C++ libraries define, and those that the
// judge in judgeDir (asignarprev-check beside the project's solucion.o)
// defines beyond its solution, asignarPrev left out.
std::set<std::string> reservedSymbols(const std::string &judgeDir, const std::string &tempRoot);

// Returns one warning for each symbol of reserved that the object at path defines.
std::vector<std::string> replacedSymbolWarnings(const std::string &object, const std::set<std::string> &reserved,
                                                const std::string &tempRoot);

}  // namespace outside
