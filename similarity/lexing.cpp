#include "similarity/lexing.h"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "run/process.h"
#include "run/queue.h"

namespace similarity {
namespace {

// The limits of one lexer child: a raw lexer is linear in its input and the
// rewrites' bounds (rewrite.h) keep the worst file built against them under
// a second (docs/similarity.md), so these bound only a fault of its own.
const run::Limits kLexerLimits = {60000, 30, int64_t{4} << 30, int64_t{256} << 20};

// The most files one child lexes: enough that a class of thousands starts
// few children, few enough that the children share the cores.
constexpr size_t kBatch = 64;

// Returns the bytes of the file at path, up to kMostSourceBytes and one more.
std::string sourceOf(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(kMostSourceBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

// Returns why child did not lex its files, or "" when it did: its lines,
// one for each of count files.
std::string failure(const run::Child &child, size_t count) {
    if (!child.limit.empty()) return "el lector excedio su limite (" + child.limit + ")";
    if (child.signal != 0) return "el lector termino con la senal " + std::to_string(child.signal);
    if (child.status != 0) return "el lector termino con el estado " + std::to_string(child.status);
    if (static_cast<size_t>(std::count(child.out.begin(), child.out.end(), '\n')) != count) {
        return "el lector no dio una linea por archivo";
    }
    return "";
}

}  // namespace

Read readSources(const std::vector<Source> &sources, const std::string &lexer, const std::string &tempRoot, int jobs) {
    size_t perChild = std::clamp<size_t>(sources.size() / std::max(1, 2 * jobs) + 1, 1, kBatch);
    // Batches first; then each file of a batch that failed, alone.
    std::vector<std::vector<size_t>> batches;
    for (size_t i = 0; i < sources.size(); i += perChild) {
        std::vector<size_t> batch(std::min(perChild, sources.size() - i));
        std::iota(batch.begin(), batch.end(), i);
        batches.push_back(batch);
    }
    std::vector<std::string> lines(sources.size()), reasons(sources.size());
    while (!batches.empty()) {
        std::vector<run::Job> queue;
        for (const std::vector<size_t> &batch : batches) {
            run::Job job{{lexer}, kLexerLimits};
            for (size_t i : batch) job.argv.push_back(sources[i].path);
            queue.push_back(job);
        }
        std::vector<std::vector<size_t>> again;
        run::runJobs(queue, jobs, tempRoot, [&](size_t index, run::Child &child) {
            const std::vector<size_t> &batch = batches[index];
            std::string why = failure(child, batch.size());
            if (!why.empty()) {
                if (batch.size() > 1) {
                    for (size_t i : batch) again.push_back({i});
                } else {
                    reasons[batch[0]] = why;
                }
                return;
            }
            std::istringstream out(child.out);
            for (size_t i : batch) std::getline(out, lines[i]);
        });
        batches = again;
    }
    Read read;
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::string &line = lines[i];
        if (reasons[i].empty() && line.rfind("+ ", 0) == 0) {
            try {
                read.documents.push_back({sources[i].name, readTokens(line.substr(2)), sourceOf(sources[i].path)});
                continue;
            } catch (const std::runtime_error &e) {
                reasons[i] = e.what();
            }
        }
        if (reasons[i].empty()) reasons[i] = line.rfind("- ", 0) == 0 ? line.substr(2) : "el lector no lo leyo";
        read.unread.emplace_back(sources[i].name, reasons[i]);
    }
    return read;
}

std::string firstCodeBlock(const std::string &markdown) {
    std::istringstream lines(markdown);
    std::string line, block;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!inside && line == "```c") {
            inside = true;
        } else if (inside && line == "```") {
            return block;
        } else if (inside) {
            block += line + "\n";
        }
    }
    return "";
}

}  // namespace similarity
