// asignarprev-tokens FILE...: the normalised tokens of each file, one line
// each in the order given: "+ " and writeTokens's line, or "- " and why the
// file could not be read. The grader runs it as a child under limits, so
// that no file it lexes can stop or crash the grader.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "similarity/lex.h"
#include "similarity/lexing.h"

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string source = bytes.str();
        if (!in) {
            std::printf("- no se puede leer\n");
        } else if (source.size() > similarity::kMostSourceBytes) {
            std::printf("- tiene mas de %zu bytes\n", similarity::kMostSourceBytes);
        } else {
            std::printf("+ %s\n", similarity::writeTokens(similarity::lexSource(source)).c_str());
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
