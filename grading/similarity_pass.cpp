#include "grading/similarity_pass.h"

#include <filesystem>
#include <stdexcept>

#include "run/files.h"
#include "run/guard.h"
#include "similarity/lexing.h"

namespace grading {
namespace {

// Returns the documents of the base files paths, or of the README's example
// and the header where paths is empty; throws std::runtime_error for one
// that cannot be read.
std::vector<similarity::Document> baseDocuments(const std::vector<std::string> &paths, const std::string &lexer,
                                                const std::string &tempRoot) {
    std::vector<similarity::Source> sources;
    // The lexer runs in a folder of its own: every path it gets is absolute.
    for (const std::string &path : paths) sources.push_back({path, std::filesystem::absolute(path).string()});
    if (paths.empty()) {
        std::string example = tempRoot + "/README.c";
        if (!run::writeWhole(example, similarity::firstCodeBlock(run::readFile(ASIGNARPREV_README)))) {
            throw std::runtime_error("no se puede escribir el ejemplo del README");
        }
        sources = {{"README.md", example}, {"asignar_prev.h", ASIGNARPREV_HEADER}};
    }
    similarity::Read read = similarity::readSources(sources, lexer, tempRoot, 1);
    if (!read.unread.empty()) {
        throw std::runtime_error("no se puede leer el código base " + read.unread[0].first + ": " +
                                 read.unread[0].second);
    }
    return read.documents;
}

}  // namespace

similarity::Comparison compareSubmissions(const std::vector<Submission> &submissions, const SimilarityOptions &options,
                                          int jobs) {
    run::TempFolder temp("asignarprev-similitud");
    if (temp.path.empty()) throw std::runtime_error("no hay carpeta temporal para la similitud");
    std::string lexer = run::programFolder() + "/asignarprev-tokens";
    std::vector<similarity::Source> sources;
    for (const Submission &s : submissions) {
        if (!s.file.empty()) sources.push_back({s.name, std::filesystem::absolute(s.file).string()});
    }
    similarity::Params params;
    params.threshold = options.threshold;
    std::vector<similarity::Document> base = baseDocuments(options.base, lexer, temp.path);
    similarity::Read read = similarity::readSources(sources, lexer, temp.path, jobs);
    similarity::Comparison comparison = similarity::compareDocuments(read.documents, base, params);
    comparison.unread = read.unread;
    return comparison;
}

}  // namespace grading
