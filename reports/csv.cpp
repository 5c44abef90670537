#include "reports/csv.h"

#include <cstdio>

#include "reports/marks.h"
#include "reports/text.h"

namespace reports {
namespace {

// How each kind that has a column is shown in it; unset figures are empty.
std::string cell(const GradeRecord &r, const field::Word &f) { return csvField(r.*f.member); }
std::string cell(const GradeRecord &r, const field::Class &f) { return verdicts::verdictName(r.*f.member); }
std::string cell(const GradeRecord &r, const field::MaybeClass &f) {
    return r.*f.member ? verdicts::verdictName(*(r.*f.member)) : "";
}
std::string cell(const GradeRecord &r, const field::Text &f) { return csvField(r.*f.member); }
std::string cell(const GradeRecord &r, const field::Count &f) {
    return r.*f.member ? std::to_string(*(r.*f.member)) : "";
}
std::string cell(const GradeRecord &r, const field::Whole &f) { return std::to_string(r.*f.member); }
std::string cell(const GradeRecord &r, const field::Ratio &f) {
    if (!(r.*f.member)) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *(r.*f.member));
    return text;
}
std::string cell(const GradeRecord &r, const field::Mark &f) { return r.*f.member ? markText(*(r.*f.member)) : ""; }
std::string cell(const GradeRecord &r, const field::Points &f) { return r.*f.member > 0 ? markText(r.*f.member) : ""; }
std::string cell(const GradeRecord &r, const field::Lines &f) {
    std::string lines;
    for (const std::string &line : r.*f.member) lines += (lines.empty() ? "" : "; ") + line;
    return csvField(lines);
}
std::string cell(const GradeRecord &r, const field::Flag &f) { return r.*f.member ? "true" : "false"; }
// The kinds that only the JSON holds (references, rounds) have no column.
template <class Kind>
std::string cell(const GradeRecord &, const Kind &) {
    return "";
}

}  // namespace

std::string toCsv(const GradeReport &report) {
    // Each field is written behind a comma, and the line's first one dropped.
    std::string header;
    for (const RecordField &f : kRecordFields) {
        if (f.flags & kInCsv) header += std::string(",") + f.name;
    }
    std::string csv = header.substr(1) + "\n";
    for (const GradeRecord &r : report.submissions) {
        std::string row;
        for (const RecordField &f : kRecordFields) {
            if (f.flags & kInCsv) row += "," + std::visit([&](const auto &kind) { return cell(r, kind); }, f.kind);
        }
        csv += row.substr(1) + "\n";
    }
    return csv;
}

}  // namespace reports
