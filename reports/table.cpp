#include "reports/table.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "reports/marks.h"
#include "reports/merge.h"
#include "reports/text.h"

namespace grading {
namespace {

// Says how the class's reference was measured.
std::string referenceHow(const GradeReport &report) {
    if (report.referenceRuns == 0) return "dada con --ref";
    return "mediana de " + std::to_string(report.referenceRuns) +
           " ejecuciones de la solucion del proyecto a la par de la calificacion; las entregas con "
           "rondas se comparan con la suya propia";
}

// Shortens text to width characters for the table.
std::string shorten(const std::string &text, size_t width) {
    if (text.size() <= width) return text;
    return text.substr(0, width - 3) + "...";
}

}  // namespace

std::string referenceSpread(const GradeReport &report) {
    int32_t least = 0, most = 0;
    for (const GradeRecord &record : report.submissions) {
        if (record.referenceMs == 0) continue;
        least = least == 0 ? record.referenceMs : std::min(least, record.referenceMs);
        most = std::max(most, record.referenceMs);
    }
    if (most == 0) return "ninguna se midio";
    // One machine's records judged at several times (a file changed and
    // graded again): their loads differ, not their machines.
    std::string relativeTo =
        report.shardCount > 1 ? "la maquina y la carga de su parte" : "la carga de cuando se juzgo";
    return "de " + std::to_string(least) + " a " + std::to_string(most) + " ms: cada veredicto es relativo a " +
           relativeTo;
}

std::string overheadText(const GradeRecord &record) {
    return (record.stoppedEarly ? ">= " : "") + std::to_string(record.overheadPct.value_or(0)) + " %";
}

std::string toTable(const GradeReport &report) {
    std::string table;
    char line[512];
    std::snprintf(line, sizeof line, "%-28s %-18s %9s %9s  %-24s %-10s %-9s %s\n", "entrega", "veredicto", "sobrecosto",
                  "tiempo", "caso", "extendidas", "nota", "diagnostico");
    table += line;
    std::map<verdicts::Verdict, int> counts;
    for (const GradeRecord &r : report.submissions) {
        ++counts[r.verdict];
        std::string overhead = r.overheadPct ? overheadText(r) : "-";
        std::string time = r.timeMs ? std::to_string(*r.timeMs) + " ms" : "-";
        std::string extended = r.extraVerdict ? verdicts::verdictName(*r.extraVerdict) : "-";
        const std::string &diagnostic = r.diagnostic.empty() ? r.extraDiagnostic : r.diagnostic;
        std::snprintf(line, sizeof line, "%-28s %-18s %9s %9s  %-24s %-10s %-9s %s\n",
                      shorten(printable(r.name), 28).c_str(), verdicts::verdictName(r.verdict), overhead.c_str(),
                      time.c_str(), shorten(printable(r.caseTitle), 24).c_str(), extended.c_str(), markShown(r).c_str(),
                      shorten(printable(diagnostic), 60).c_str());
        table += line;
    }
    if (!report.isolated) table += std::string(kUnisolatedNote) + "\n";
    if (report.referenceMs > 0) {
        table += "Referencia: " + std::to_string(report.referenceMs) + " ms, " + referenceHow(report) + "\n";
    } else {
        table += "Referencia: la de cada entrega (" + referenceSpread(report) + ")\n";
    }
    if (report.partial) {
        table += "Informe parcial: faltan las partes " + shardNames(missingShards(report), report.shardCount) + "\n";
    }
    for (const verdicts::VerdictClass &row : verdicts::kVerdictClasses) {
        if (counts[row.verdict] == 0) continue;
        std::snprintf(line, sizeof line, "%s: %d\n", row.name, counts[row.verdict]);
        table += line;
    }
    return table;
}

}  // namespace grading
