#include "verdicts/forgery.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <sstream>

#include "run/files.h"
#include "run/queue.h"
#include "verdicts/jobs.h"
#include "verdicts/judge_output.h"

namespace verdicts {
namespace {

/*
 * The calls that a solution never needs and that could forge a run from
 * inside: each list with the reason its findings give. abort, raise,
 * __assert_fail and the C++ runtime's own calls are not here: they end the
 * run by a signal, which is already a failed run.
 */
struct Kind {
    const char *reason;
    std::set<std::string> calls;
};

const Kind kKinds[] = {
    {"termina o crea procesos",
     {"exit",
      "_exit",
      "_Exit",
      "quick_exit",
      "atexit",
      "at_quick_exit",
      "on_exit",
      "pthread_exit",
      "thrd_exit",
      "fork",
      "__fork",
      "_Fork",
      "vfork",
      "__vfork",
      "clone",
      "__clone",
      "clone3",
      "daemon",
      "system",
      "popen",
      "wordexp",
      "posix_spawn",
      "posix_spawnp",
      "execve",
      "execveat",
      "fexecve",
      "execv",
      "execvp",
      "execvpe",
      "execl",
      "execlp",
      "execle",
      "pthread_create",
      "thrd_create",
      "_ZNSt6thread15_M_start_threadESt10unique_ptrINS_6_StateESt14default_deleteIS1_EEPFvvE",
      "kill",
      "killpg",
      "tgkill",
      "sigqueue",
      "pthread_kill",
      "pidfd_send_signal",
      "setsid",
      "setpgid",
      "setpgrp",
      "unshare",
      "setns",
      "prctl"}},
    {"maneja senales", {"signal",    "sigaction",    "__sigaction",  "sysv_signal",     "__sysv_signal", "bsd_signal",
                        "ssignal",   "sigset",       "sigprocmask",  "pthread_sigmask", "sigaltstack",   "sigsuspend",
                        "sigwait",   "sigwaitinfo",  "sigtimedwait", "signalfd",        "sighold",       "sigrelse",
                        "sigignore", "siginterrupt", "sigpause",     "__sigpause"}},
    {"lee relojes",
     {"getrusage",
      "clock_gettime",
      "__clock_gettime",
      "clock_settime",
      "clock_adjtime",
      "clock_getcpuclockid",
      "pthread_getcpuclockid",
      "clock",
      "time",
      "times",
      "ftime",
      "gettimeofday",
      "settimeofday",
      "adjtime",
      "adjtimex",
      "ntp_gettime",
      "ntp_gettimex",
      "timespec_get",
      "getitimer",
      "setitimer",
      "alarm",
      "ualarm",
      "timer_create",
      "timer_settime",
      "timer_gettime",
      "timerfd_create",
      "timerfd_settime",
      "_ZNSt6chrono3_V212system_clock3nowEv",
      "_ZNSt6chrono3_V212steady_clock3nowEv"}},
    {"llamada directa al sistema",
     {"syscall", "ptrace", "mprotect", "pkey_mprotect", "process_vm_readv", "process_vm_writev", "dlopen", "dlmopen",
      "dlsym", "dlvsym"}},
};

/*
 * What tells the memory-checked build from the judge's, or leaves code
 * unchecked there: the sanitizers' macros and feature test, the attributes
 * that turn them off for a function, and the prefixes of their run-time
 * symbols, which the object's symbols are read for too (runtime), a
 * definition included (their default options).
 */
struct SanitizerName {
    const char *prefix;
    bool runtime;
};

const SanitizerName kSanitizerNames[] = {
    {"__SANITIZE_", false},
    {"__has_feature", false},
    {"no_sanitize", false},
    {"__no_sanitize", false},
    {"no_address_safety_analysis", false},
    {"__no_address_safety_analysis", false},
    {"__asan_", true},
    {"__ubsan_", true},
    {"__lsan_", true},
    {"__msan_", true},
    {"__tsan_", true},
    {"__hwasan_", true},
    {"__sanitizer_", true},
};

const char kHidesFromMemoryCheck[] = "se esconde de la comprobacion de memoria";
const char kDefinesJudgeCall[] = "define una funcion que usa el juez";
const char kUsesJudgeSymbol[] = "usa un simbolo propio del juez";
const char kInlineAssembly[] = "ensamblador en linea";

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Returns the entry of kSanitizerNames that word begins with (among the
// run-time ones alone with runtime), or nullptr.
const char *sanitizerPrefix(const std::string &word, bool runtime) {
    for (const SanitizerName &name : kSanitizerNames) {
        if ((name.runtime || !runtime) && word.rfind(name.prefix, 0) == 0) return name.prefix;
    }
    return nullptr;
}

// Returns source with the lines that a backslash (or the trigraph ??/)
// before their end joins made one, as the compiler reads them first; lineOf
// gets the line of each byte kept.
std::string joinLines(const std::string &source, std::vector<int> &lineOf) {
    std::string text;
    for (size_t i = 0, line = 1; i < source.size(); ++i) {
        size_t join = source[i] == '\\' ? 1 : source.compare(i, 3, "?\?/") == 0 ? 3 : 0;
        if (join != 0 && i + join < source.size() && source[i + join] == '\n') {
            i += join;
            ++line;
            continue;
        }
        text += source[i];
        lineOf.push_back(static_cast<int>(line));
        line += source[i] == '\n';
    }
    return text;
}

// Calls take with every word of source and its line, as the compiler reads
// it (its lines joined), outside comments, string and character literals
// (C++ raw strings too), numbers and the header names of includes.
void forEachWord(const std::string &raw, const std::function<void(const std::string &, int)> &take) {
    std::vector<int> lineOf;
    std::string source = joinLines(raw, lineOf);
    enum { kCode, kLineComment, kBlockComment, kQuoted } state = kCode;
    char quote = 0;
    bool lineStart = true, directive = false, includeLine = false;
    auto at = [&](size_t k) { return k < source.size() ? source[k] : '\0'; };
    for (size_t i = 0; i < source.size(); ++i) {
        char c = source[i];
        if (c == '\n') {
            if (state == kLineComment) state = kCode;
            lineStart = true;
            directive = includeLine = false;
            continue;
        }
        if (state == kLineComment) continue;
        if (state == kBlockComment) {
            if (c == '*' && at(i + 1) == '/') state = kCode, ++i;
            continue;
        }
        if (state == kQuoted) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                state = kCode;
            continue;
        }
        if (c == '/' && (at(i + 1) == '/' || at(i + 1) == '*')) {
            state = at(i + 1) == '/' ? kLineComment : kBlockComment;
            ++i;
            continue;
        }
        if (c == '"' || c == '\'' || (c == '<' && includeLine)) {
            state = kQuoted;
            quote = c == '<' ? '>' : c;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        directive = directive || (lineStart && c == '#');
        lineStart = false;
        if (!isIdentifierChar(c)) continue;
        // A word, or a number with its digit separators and exponent signs.
        bool number = std::isdigit(static_cast<unsigned char>(c)) != 0;
        size_t start = i, end = i;
        while (isIdentifierChar(at(end)) ||
               (number && (at(end) == '.' || (at(end) == '\'' && isIdentifierChar(at(end + 1))) ||
                           ((at(end) == '+' || at(end) == '-') && std::strchr("eEpP", at(end - 1)) != nullptr)))) {
            ++end;
        }
        std::string word = source.substr(i, end - i);
        i = end - 1;
        if (number) continue;
        if (at(end) == '"' && (word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R")) {
            // A C++ raw string R"delim( ... )delim" holds no escapes.
            size_t open = source.find('(', end);
            size_t stop = open == std::string::npos
                              ? std::string::npos
                              : source.find(")" + source.substr(end + 1, open - end - 1) + "\"", open);
            if (stop == std::string::npos) break;
            i = stop + (open - end);
            continue;
        }
        includeLine = includeLine || (directive && (word == "include" || word == "include_next" || word == "import"));
        take(word, lineOf[start]);
    }
}

}  // namespace

ObjectSymbols parseNm(const std::string &nmOutput) {
    ObjectSymbols symbols;
    std::set<std::string> strong;
    std::istringstream lines(nmOutput);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, type;
        if (!(fields >> name >> type) || type.size() != 1) continue;
        // Versioned names of a shared library's dynamic table: the name alone.
        name = name.substr(0, name.find('@'));
        switch (type[0]) {
            case 'U':
            case 'w':
            case 'v':
                symbols.undefined.insert(name);
                break;
            case 'W':
            case 'V':
            case 'u':
                symbols.defined.insert(name);
                symbols.weak.insert(name);
                break;
            default:
                // Lower case is local, except an indirect function.
                if (std::isupper(static_cast<unsigned char>(type[0])) || type[0] == 'i') {
                    symbols.defined.insert(name);
                    strong.insert(name);
                }
        }
    }
    for (const std::string &name : strong) symbols.weak.erase(name);
    return symbols;
}

JudgeSymbols judgeSymbols(const std::string &nmOutput) {
    ObjectSymbols symbols = parseNm(nmOutput);
    JudgeSymbols judge;
    judge.calls = symbols.undefined;
    for (const std::string &name : symbols.defined) {
        if (symbols.weak.count(name) == 0) judge.defines.insert(name);
    }
    judge.calls.erase("asignarPrev");
    judge.defines.erase("asignarPrev");
    return judge;
}

std::vector<Finding> symbolFindings(const ObjectSymbols &object, const JudgeSymbols &judge) {
    std::vector<Finding> findings;
    for (const std::string &name : object.undefined) {
        for (const Kind &kind : kKinds) {
            if (kind.calls.count(name) != 0) findings.push_back({name, kind.reason});
        }
        if (judge.defines.count(name) != 0) findings.push_back({name, kUsesJudgeSymbol});
        if (sanitizerPrefix(name, true) != nullptr) findings.push_back({name, kHidesFromMemoryCheck});
    }
    for (const std::string &name : object.defined) {
        if (judge.calls.count(name) != 0 || judge.defines.count(name) != 0) {
            findings.push_back({name, kDefinesJudgeCall});
        }
        if (sanitizerPrefix(name, true) != nullptr) findings.push_back({name, kHidesFromMemoryCheck});
    }
    return findings;
}

std::vector<Finding> inlineAssembly(const std::string &source) {
    std::vector<Finding> findings;
    int lastFlagged = 0;
    forEachWord(source, [&](const std::string &word, int line) {
        if ((word == "asm" || word == "__asm" || word == "__asm__") && line != lastFlagged) {
            lastFlagged = line;
            findings.push_back({word, std::string(kInlineAssembly) + ", linea " + std::to_string(line)});
        }
    });
    return findings;
}

std::vector<Finding> sanitizerNames(const std::string &source) {
    std::vector<Finding> findings;
    int lastFlagged = 0;
    forEachWord(source, [&](const std::string &word, int line) {
        // Named by the prefix, never by the file's own word.
        const char *prefix = sanitizerPrefix(word, false);
        if (prefix != nullptr && line != lastFlagged) {
            lastFlagged = line;
            findings.push_back({prefix, std::string(kHidesFromMemoryCheck) + ", linea " + std::to_string(line)});
        }
    });
    return findings;
}

std::vector<Finding> sourceFindings(const std::string &source) {
    std::vector<Finding> findings = inlineAssembly(source);
    std::vector<Finding> sanitizers = sanitizerNames(source);
    findings.insert(findings.end(), sanitizers.begin(), sanitizers.end());
    return findings;
}

std::string describeFindings(const std::vector<Finding> &findings) {
    std::string text;
    for (const Finding &finding : findings) {
        text += (text.empty() ? "" : ", ") + finding.name + " (" + finding.reason + ")";
    }
    return text;
}

JudgeSymbols readJudgeSymbols(const std::string &kit, const std::string &tempRoot) {
    std::vector<std::string> argv = {"nm", "-P"};
    for (const std::string &archive : splitLines(run::runOne({{kit, "--archivos"}, run::kToolLimits}, tempRoot).out)) {
        argv.push_back(archive);
    }
    return judgeSymbols(run::runOne({argv, run::kToolLimits}, tempRoot).out);
}

std::vector<Finding> findingsOf(const std::string &nmOut, const std::string &source, const JudgeSymbols &judge) {
    std::vector<Finding> findings = symbolFindings(parseNm(nmOut), judge);
    std::vector<Finding> inSource = sourceFindings(run::readFile(source));
    findings.insert(findings.end(), inSource.begin(), inSource.end());
    return findings;
}

std::vector<Finding> readFindings(const std::string &object, const std::string &source, const JudgeSymbols &judge,
                                  const std::string &tempRoot) {
    return findingsOf(run::runOne(symbolsJob(object), tempRoot).out, source, judge);
}

std::vector<std::string> findingWarnings(const std::vector<Finding> &findings) {
    std::vector<std::string> warnings;
    for (const Finding &finding : findings) warnings.push_back(finding.name + ": " + finding.reason);
    return warnings;
}

void flagFindings(Outcome &outcome, const std::vector<Finding> &findings) {
    if (findings.empty()) return;
    outcome.verdict = Verdict::kSospechosa;
    outcome.diagnostic = kFindingsLead + describeFindings(findings);
}

}  // namespace verdicts
