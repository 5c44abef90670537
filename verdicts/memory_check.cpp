#include "verdicts/memory_check.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "harness/judge_lines.h"
#include "verdicts/forgery.h"
#include "verdicts/jobs.h"
#include "verdicts/judge_output.h"

namespace verdicts {
namespace {

// AddressSanitizer's names of the faults of memory it reports, and ours.
struct AsanKind {
    const char *name;
    const char *kind;
};
const AsanKind kAsanKinds[] = {
    {"heap-use-after-free", "uso de memoria liberada"},
    {"global-buffer-overflow", "acceso fuera de un arreglo global"},
    {"heap-buffer-overflow", "acceso fuera de un bloque de memoria dinamica"},
    {"stack-buffer-overflow", "acceso fuera de un arreglo local"},
    {"dynamic-stack-buffer-overflow", "acceso fuera de un arreglo local"},
    {"stack-buffer-underflow", "acceso fuera de un arreglo local"},
    {"stack-use-after-return", "uso de una variable local de una llamada terminada"},
    {"stack-use-after-scope", "uso de una variable local fuera de su bloque"},
    {"stack-overflow", "desbordamiento de la pila"},
    {"attempting double-free", "memoria liberada dos veces"},
    {"attempting free on address which was not malloc()-ed", "liberacion de memoria que no fue reservada"},
    {"alloc-dealloc-mismatch", "memoria liberada con otra funcion que la que la reservo"},
    {"new-delete-type-mismatch", "memoria liberada con otro tamano que el reservado"},
};

constexpr char kAsanError[] = "ERROR: AddressSanitizer: ";
constexpr char kLeakError[] = "ERROR: LeakSanitizer: detected memory leaks";
constexpr char kUbsanError[] = ": runtime error: ";
constexpr char kLeakKind[] = "memoria reservada y nunca liberada";

// Returns text with every byte that is not printable ASCII left out: the
// type names in UndefinedBehaviorSanitizer's words are the solution's.
std::string printableWords(const std::string &text) {
    std::string words;
    for (char c : text) {
        if (c >= ' ' && c <= '~') words += c;
    }
    return words;
}

// Returns whether line is a frame of a stack ("    #3 0x... in f file:line").
bool isFrame(const std::string &line) {
    size_t first = line.find_first_not_of(' ');
    return first != std::string::npos && line[first] == '#' && first + 1 < line.size() &&
           std::isdigit(static_cast<unsigned char>(line[first + 1]));
}

// Returns "file:line" when frame's last word is solutionFile's line, a
// column dropped; "" otherwise.
std::string solutionLine(const std::string &frame, const std::string &solutionFile) {
    std::string word = frame.substr(frame.find_last_of(' ') + 1);
    if (word.compare(0, 2, "./") == 0) word.erase(0, 2);
    if (word.compare(0, solutionFile.size(), solutionFile) != 0 || word.size() <= solutionFile.size() + 1 ||
        word[solutionFile.size()] != ':') {
        return "";
    }
    size_t digits = solutionFile.size() + 1;
    size_t end = digits;
    while (end < word.size() && std::isdigit(static_cast<unsigned char>(word[end]))) ++end;
    return end > digits ? word.substr(0, end) : "";
}

// Returns the solution's first line in the stack that starts at or after
// lines[from], "" when none of its frames is the solution's.
std::string firstSolutionLine(const std::vector<std::string> &lines, size_t from, const std::string &solutionFile) {
    size_t i = from;
    while (i < lines.size() && !isFrame(lines[i])) ++i;
    for (; i < lines.size() && isFrame(lines[i]); ++i) {
        std::string found = solutionLine(lines[i], solutionFile);
        if (!found.empty()) return found;
    }
    return "";
}

// Returns the first leak whose allocation stack holds a frame of the
// solution, from the leak report that starts at lines[from].
std::optional<MemoryFinding> solutionLeak(const std::vector<std::string> &lines, size_t from,
                                          const std::string &solutionFile) {
    for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i].find(" leak of ") == std::string::npos) continue;
        std::string found = firstSolutionLine(lines, i + 1, solutionFile);
        if (!found.empty()) return MemoryFinding{kLeakKind, found};
    }
    return std::nullopt;
}

std::optional<MemoryFinding> asanFinding(const std::vector<std::string> &lines, size_t at,
                                         const std::string &solutionFile) {
    std::string rest = lines[at].substr(lines[at].find(kAsanError) + sizeof kAsanError - 1);
    for (const AsanKind &known : kAsanKinds) {
        std::string name = known.name;
        if (rest.compare(0, name.size(), name) == 0 && (rest.size() == name.size() || rest[name.size()] == ' ')) {
            return MemoryFinding{known.kind, firstSolutionLine(lines, at + 1, solutionFile)};
        }
    }
    // A crash (SEGV) or a limit of the allocator: the plain run's class stands.
    return std::nullopt;
}

}  // namespace

std::vector<std::string> memoryEnvironment() {
    // The guard starts the run through stdbuf, whose preloaded library comes
    // before the sanitizer's: harmless, since it intercepts no allocation.
    std::string status = std::to_string(kMemoryReportStatus);
    return {"ASAN_OPTIONS=halt_on_error=1:exitcode=" + status +
                ":detect_leaks=1:allocator_may_return_null=1:malloc_limit_mb=2048:hard_rss_limit_mb=2048:"
                "symbolize=1:color=never:verify_asan_link_order=0",
            "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:symbolize=1:color=never:exitcode=" + status,
            "LSAN_OPTIONS=exitcode=" + status};
}

run::Limits memoryLimits(int32_t refMs) {
    run::Limits limits = judgeLimits(refMs, 0);
    limits.addressBytes = 0;
    limits.stackBytes = int64_t{256} << 20;
    // The whole sandbox in a cgroup: 1 GiB, over twice the 417 to 435 MiB
    // that honest runs (the project's solution, morris.c,
    // iterative_stack.cpp, deep_frames.c) peaked at, measured as root with
    // cgroup v1's memory.max_usage_in_bytes at a load of 16 on 15 cores,
    // with room for the 256 MiB that the allocator holds back of what a
    // solution frees (the run then linked the random trees too).
    limits.groupBytes = int64_t{1} << 30;
    return limits;
}

run::Job memoryJob(const std::string &program, int32_t refMs, run::Isolation isolation) {
    // The leak checker stops the program from a thread of its own, by ptrace.
    run::Job job = programJob(program, {}, memoryLimits(refMs), isolation, run::Guard::kCheckedSanitized);
    job.environment = memoryEnvironment();
    return job;
}

std::optional<MemoryFinding> readMemoryReport(const std::string &err, const std::string &solutionFile) {
    std::vector<std::string> lines = splitLines(err);
    // The last report is the sanitizers' own: theirs end the run, and any
    // before it is text that the solution wrote.
    for (size_t i = lines.size(); i-- > 0;) {
        const std::string &line = lines[i];
        if (line.find(kAsanError) != std::string::npos) return asanFinding(lines, i, solutionFile);
        if (line.find(kLeakError) != std::string::npos) return solutionLeak(lines, i + 1, solutionFile);
        size_t ubsan = line.find(kUbsanError);
        if (ubsan != std::string::npos) {
            std::string at = solutionLine(" " + line.substr(0, ubsan), solutionFile);
            if (at.empty()) at = firstSolutionLine(lines, i + 1, solutionFile);
            return MemoryFinding{
                "comportamiento indefinido (" + printableWords(line.substr(ubsan + sizeof kUbsanError - 1)) + ")", at};
        }
    }
    return std::nullopt;
}

void placeFinding(const std::string &out, MemoryFinding &finding) {
    static const std::vector<std::string> ownTitles = [] {
        std::vector<std::string> titles;
        for (const char *shape : harness::kShapeNames) {
            char line[128];
            std::snprintf(line, sizeof line, harness::kMemoryTreeFormat, harness::kBenchmarkMaxSize, shape);
            titles.emplace_back(line, std::strlen(line) - 1);
        }
        return titles;
    }();
    const std::string treePrefix = harness::kMemoryTreePrefix;
    for (const std::string &line : splitLines(out)) {
        bool ownTitle = std::find(ownTitles.begin(), ownTitles.end(), line) != ownTitles.end();
        if (ownTitle || !lastTitle(line).empty()) {
            finding.caseTitle = line;
            finding.tree.clear();
        } else if (line.rfind(harness::kExtraTitlePrefix, 0) == 0) {
            finding.caseTitle = kExtraCase;
            finding.tree.clear();
        } else if (line.rfind(treePrefix, 0) == 0 && !finding.caseTitle.empty()) {
            finding.tree = line.substr(treePrefix.size());
        }
    }
}

std::optional<MemoryFinding> memoryFindingOf(const run::Child &run, const std::string &solutionFile) {
    if (run.status != kMemoryReportStatus) return std::nullopt;
    std::optional<MemoryFinding> finding = readMemoryReport(run.checked ? run.ownErr : run.err, solutionFile);
    if (finding) placeFinding(run.out, *finding);
    return finding;
}

MemoryCheck memoryCheckOf(const run::Child &run, const std::string &solutionFile) {
    MemoryCheck check;
    std::vector<std::string> lines = splitLines(run.out);
    check.clean = run.checked && run.status == 0 && run.limit.empty() && !lines.empty() &&
                  lines.back() == harness::kMemoryCleanText;
    if (check.clean) return check;
    check.finding = memoryFindingOf(run, solutionFile);
    if (check.finding) return check;
    check.failed = shortRunOutcome(run, "la revision de memoria termino con estado 0 sin su ultima linea");
    MemoryFinding place;
    placeFinding(run.out, place);
    check.failed.caseTitle = place.caseTitle;
    if (!place.tree.empty()) check.failed.diagnostic += " (arbol: " + place.tree + ")";
    return check;
}

void applyMemoryFinding(Outcome &outcome, const MemoryCheck &check) {
    if (check.finding && memoryCheckApplies(outcome)) takeMemoryFinding(outcome, *check.finding);
}

void applyMemoryFailure(Outcome &outcome, const MemoryCheck &check) {
    if (check.clean || check.finding || outcome.verdict != Verdict::kCorrecta) return;
    outcome.verdict = check.failed.verdict;
    outcome.diagnostic = check.failed.diagnostic;
    outcome.caseTitle = check.failed.caseTitle;
}

bool memoryCheckApplies(const Outcome &outcome) {
    if (outcome.verdict == Verdict::kSospechosa) return outcome.diagnostic.rfind(kFindingsLead, 0) != 0;
    return passedChecks(outcome.verdict) || outcome.verdict == Verdict::kErrorDeEjecucion;
}

void takeMemoryFinding(Outcome &outcome, const MemoryFinding &finding) {
    outcome.verdict = Verdict::kErrorDeMemoria;
    outcome.diagnostic = memoryDiagnostic(finding);
    outcome.caseTitle = finding.caseTitle;
}

std::string memoryDiagnostic(const MemoryFinding &finding) {
    std::string diagnostic = finding.location.empty() ? finding.kind : finding.kind + " en " + finding.location;
    return finding.tree.empty() ? diagnostic : diagnostic + " (arbol: " + finding.tree + ")";
}

}  // namespace verdicts
