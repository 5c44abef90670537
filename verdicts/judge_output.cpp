#include "verdicts/judge_output.h"

#include <cstdio>
#include <cstdlib>

#include "harness/judge_lines.h"

namespace verdicts {

namespace {

// Returns text without its final line feed, as a line of it reads.
std::string lineOf(const char *text) {
    std::string line = text;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

// Returns what text begins with whatever reason follows: up to its first ": ".
std::string leadOf(const char *text) {
    std::string line = text;
    return line.substr(0, line.find(": ") + 2);
}

// Returns text's subject: what stands before its first colon.
std::string subjectOf(const char *text) {
    std::string line = text;
    return line.substr(0, line.find(':'));
}

// Returns the line that format prints for value.
std::string formattedLine(const char *format, int32_t value) {
    char line[256];
    std::snprintf(line, sizeof line, format, value);
    return lineOf(line);
}

// Returns the text that every form of a diagnostic, given by its formats,
// shares before its first number: what marks it, whatever it names.
std::string diagnosticLead(const char *format, const char *other) {
    size_t length = 0;
    while (format[length] != '\0' && format[length] != '%' && format[length] == other[length]) ++length;
    return std::string(format, length);
}

}  // namespace

const std::string kPassedLine = harness::kPassedLine;
const std::string kTooSlowLine = lineOf(harness::kTooSlowText);
const std::string kEndedEarlyLine = lineOf(harness::kEndedEarlyText);
const std::string kImpossibleTimePrefix = leadOf(harness::kImpossibleTimeText);
// The checker's two lines for a run it could not follow share their lead.
const std::string kAlteredRunPrefix = leadOf(harness::kOutOfOrderText);
// Running out of memory is known by its subject alone, whatever follows it.
const std::string kOutOfMemoryPrefix = subjectOf(harness::kOutOfMemoryText);

namespace {

/*
 * One line of the judge's output: text exactly, or, when numeric, text, a
 * whole number and suffix. An optional line may be missing.
 */
struct Pattern {
    std::string text;
    std::string suffix;  // what follows the number, of a numeric line
    bool numeric;
    bool optional;
};

// Returns the exact pattern of line.
Pattern exactLine(const std::string &line) { return {line, "", false, false}; }

// Returns the pattern of the lines that format, of one number, prints.
Pattern numericLine(const char *format, bool optional = false) {
    std::string line = lineOf(format);
    size_t field = line.find("%d");
    std::string suffix = line.substr(field + 2);
    if (size_t percent = suffix.find("%%"); percent != std::string::npos) suffix.erase(percent, 1);
    return {line.substr(0, field), suffix, true, optional};
}

// The time line, which the judge omits for 0 ms; the overhead line.
const Pattern kTimeLine = numericLine(harness::kTimeFormat, true);
const Pattern kOverheadLine = numericLine(harness::kOverheadFormat);
const std::string kStoppedPrefix = numericLine(harness::kStoppedFormat).text;

// The judge's case and phase titles, in the order it prints them.
const std::vector<std::string> &titles() {
    static const std::vector<std::string> lines = {harness::kNullCaseTitle,
                                                   harness::kOneNodeCaseTitle,
                                                   harness::kRightChildCaseTitle,
                                                   harness::kLeftChildCaseTitle,
                                                   harness::kBothChildrenCaseTitle,
                                                   harness::kStatementCaseTitle,
                                                   sweepTitle(),
                                                   harness::kBenchmarkHeading};
    return lines;
}

// What each check diagnostic begins with.
const std::vector<std::string> &diagnosticLeads() {
    static const std::vector<std::string> leads = {
        diagnosticLead(harness::kFirstNullFormat, harness::kSecondNullFormat),
        diagnosticLead(harness::kLabelsDifferFormat, harness::kLabelsDifferFormat),
        diagnosticLead(harness::kOneNullText, harness::kOtherNodeFormat),
        diagnosticLead(harness::kWrongValueFormat, harness::kWrongValueFormat)};
    return leads;
}

// What every other line the judge writes on standard error begins with.
const std::vector<std::string> &judgeErrorLeads() {
    static const std::vector<std::string> leads = {kTooSlowLine,
                                                   kEndedEarlyLine,
                                                   kImpossibleTimePrefix,
                                                   kAlteredRunPrefix,
                                                   kOutOfMemoryPrefix,
                                                   std::string(harness::kTimerErrorLabel) + ": ",
                                                   std::string(harness::kRandomErrorLabel) + ": ",
                                                   std::string(harness::kRefFile) + ": ",
                                                   leadOf(harness::kInvalidArgumentText)};
    return leads;
}

// The judge's whole output of a correct run with a reference, in order.
std::vector<Pattern> makeCorrectRun() {
    std::vector<Pattern> lines = {exactLine(harness::kCasesRule), exactLine(harness::kCasesHeading),
                                  exactLine(harness::kCasesRule), exactLine("")};
    for (size_t i = 0; i + 1 < titles().size(); ++i) lines.push_back(exactLine(titles()[i]));
    lines.insert(lines.end(), {exactLine(""), exactLine(harness::kBenchmarkRule), exactLine(harness::kBenchmarkHeading),
                               exactLine(harness::kBenchmarkRule), exactLine(""), kTimeLine,
                               numericLine(harness::kReferenceFormat), kOverheadLine, exactLine(kPassedLine)});
    return lines;
}

const std::vector<Pattern> &correctRun() {
    static const std::vector<Pattern> lines = makeCorrectRun();
    return lines;
}

bool startsWith(const std::string &line, const std::string &prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

bool startsWithAny(const std::string &line, const std::vector<std::string> &prefixes) {
    for (const std::string &prefix : prefixes) {
        if (startsWith(line, prefix)) return true;
    }
    return false;
}

// Returns the number of line when it is pattern's text, a whole number and
// its suffix; nothing otherwise. Exact patterns give 0.
std::optional<int64_t> match(const std::string &line, const Pattern &pattern) {
    if (!pattern.numeric) {
        if (line == pattern.text) return 0;
        return std::nullopt;
    }
    size_t textLength = pattern.text.size(), suffixLength = pattern.suffix.size();
    if (!startsWith(line, pattern.text) || line.size() <= textLength + suffixLength ||
        line.compare(line.size() - suffixLength, suffixLength, pattern.suffix) != 0) {
        return std::nullopt;
    }
    std::string digits = line.substr(textLength, line.size() - textLength - suffixLength);
    size_t first = digits[0] == '-' ? 1 : 0;
    if (first == digits.size() || digits.size() > 12) return std::nullopt;
    for (size_t i = first; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return std::nullopt;
    }
    return std::strtoll(digits.c_str(), nullptr, 10);
}

bool isKnownJudgeLine(const std::string &line) {
    for (const Pattern &pattern : correctRun()) {
        if (match(line, pattern)) return true;
    }
    return startsWith(line, kStoppedPrefix);
}

// Returns the offset in out of the first line that starts with prefix, or npos.
size_t findLine(const std::string &out, const std::string &prefix) {
    for (size_t start = 0; start < out.size();) {
        if (out.compare(start, prefix.size(), prefix) == 0) return start;
        size_t end = out.find('\n', start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::string::npos;
}

}  // namespace

std::vector<std::string> splitLines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int32_t printedTimeMs(const std::string &out) {
    for (const std::string &line : splitLines(out)) {
        if (std::optional<int64_t> value = match(line, kTimeLine)) return static_cast<int32_t>(*value);
    }
    return 0;
}

bool wasStopped(const std::string &out) { return findLine(out, kStoppedPrefix) != std::string::npos; }

int32_t stoppedAfterSize(const std::string &out) {
    size_t at = findLine(out, kStoppedPrefix);
    if (at == std::string::npos) return 0;
    const char *digits = out.c_str() + at + kStoppedPrefix.size();
    if (*digits < '0' || *digits > '9') return 0;
    long long size = std::strtoll(digits, nullptr, 10);
    return size <= INT32_MAX ? static_cast<int32_t>(size) : 0;
}

std::string beforeBenchmarkResult(const std::string &out) {
    size_t end = std::min(findLine(out, kTimeLine.text), findLine(out, kStoppedPrefix));
    return end == std::string::npos ? out : out.substr(0, end);
}

std::string withoutVerdictLines(const std::string &out) {
    static const Pattern reference = numericLine(harness::kReferenceFormat);
    std::string kept;
    for (const std::string &line : splitLines(out)) {
        if (line != kPassedLine && !match(line, reference) && !match(line, kOverheadLine)) kept += line + "\n";
    }
    return kept;
}

std::string lastTitle(const std::string &out) {
    std::string title;
    for (const std::string &line : splitLines(out)) {
        for (const std::string &known : titles()) {
            if (line == known) title = line;
        }
    }
    return title;
}

JudgeLines findJudgeLines(const std::string &out) {
    const std::vector<Pattern> &expected = correctRun();
    JudgeLines found;
    size_t next = 0;
    for (const std::string &line : splitLines(out)) {
        if (next == expected.size()) break;
        std::optional<int64_t> value = match(line, expected[next]);
        // An optional line may be missing: then the line may be the one after it.
        if (!value && expected[next].optional && next + 1 < expected.size()) {
            value = match(line, expected[next + 1]);
            if (value) ++next;
        }
        if (!value) continue;
        if (expected[next].text == kTimeLine.text) found.timeMs = value;
        if (expected[next].text == kOverheadLine.text) found.overheadPct = value;
        ++next;
    }
    found.complete = next == expected.size();
    return found;
}

std::vector<std::string> solutionLines(const std::string &out) {
    std::vector<std::string> lines;
    for (const std::string &line : splitLines(out)) {
        if (!isKnownJudgeLine(line)) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> solutionErrorLines(const std::string &err) {
    std::vector<std::string> lines;
    for (const std::string &line : splitLines(err)) {
        if (!startsWithAny(line, diagnosticLeads()) && !startsWithAny(line, judgeErrorLeads())) lines.push_back(line);
    }
    return lines;
}

std::string checkDiagnostic(const std::string &err) {
    std::string found;
    for (const std::string &line : splitLines(err)) {
        if (startsWithAny(line, diagnosticLeads())) found = line;
    }
    return found;
}

std::string lastLineStarting(const std::string &err, const std::string &prefix) {
    std::string found;
    for (const std::string &line : splitLines(err)) {
        if (startsWith(line, prefix)) found = line;
    }
    return found;
}

std::string sweepTitle() { return formattedLine(harness::kSweepTitleFormat, harness::kSweepMaxSize); }

Diagnostic readDiagnostic(const std::string &line) {
    const char *text = line.c_str();
    // The other tree's label is read as a word, whatever the line holds there.
    std::string firstNull = harness::kFirstNullFormat, secondNull = harness::kSecondNullFormat;
    firstNull.replace(firstNull.find("%d"), 2, "%31s");
    secondNull.replace(secondNull.find("%d"), 2, "%31s");
    char label[32];
    int first = 0, second = 0;
    if (std::sscanf(text, firstNull.c_str(), label) == 1) return {DiagnosticKind::kFirstNull, 0, 0, label};
    if (std::sscanf(text, secondNull.c_str(), label) == 1) return {DiagnosticKind::kSecondNull, 0, 0, label};
    if (std::sscanf(text, harness::kLabelsDifferFormat, &first, &second) == 2) {
        return {DiagnosticKind::kLabelsDiffer, first, second, ""};
    }
    if (std::sscanf(text, harness::kOtherNodeFormat, &first, &second) == 2) {
        return {DiagnosticKind::kOtherNode, first, second, ""};
    }
    if (line == lineOf(harness::kOneNullText)) return {DiagnosticKind::kOneNull, 0, 0, ""};
    if (std::sscanf(text, harness::kWrongValueFormat, &first, &second) == 2) {
        return {DiagnosticKind::kWrongValue, first, second, ""};
    }
    return {};
}

}  // namespace verdicts
