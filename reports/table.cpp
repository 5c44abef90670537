#include "reports/table.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "reports/marks.h"
#include "reports/merge.h"
#include "reports/text.h"

namespace reports {
namespace {

// Says where the class's reference came from. A record judged before the
// grading began was kept from an earlier one (timestamps in one form sort
// as text); a grading that judged none measured no reference, nor was given
// one that counts.
std::string referenceHow(const GradeReport &report) {
    int kept = 0, judged = 0;
    std::string first, last;
    for (const GradeRecord &r : report.submissions) {
        if (r.judgedAt.empty()) continue;
        // A record stamped exactly at gradedAt counts as judged by this grading.
        if (r.judgedAt >= report.gradedAt) {
            ++judged;
            continue;
        }
        ++kept;
        // An empty first means none seen yet; without that test std::min would keep "", which
        // sorts before every timestamp. For the same reason last needs no test.
        first = first.empty() ? r.judgedAt : std::min(first, r.judgedAt);
        last = std::max(last, r.judgedAt);
    }
    std::string keptText =
        kept == 0
            ? ""
            : "; " + std::to_string(kept) +
                  (kept == 1 ? " resultado guardado se juzgó" : " resultados guardados se juzgaron") + " contra ella";
    if (report.referenceRuns > 0) {
        return "mediana de " + std::to_string(report.referenceRuns) +
               " ejecuciones de la solución del proyecto a la par de la calificación; las entregas con "
               "rondas se comparan con la suya propia" +
               keptText;
    }
    // Past this line nothing was judged now and at least one result was kept, so first and last
    // are both set.
    if (judged > 0 || kept == 0) return "dada con --ref" + keptText;
    return "la de los resultados guardados, juzgados " +
           (first == last ? "el " + first : "del " + first + " al " + last) +
           " (esta calificación no juzgó ninguna entrega)";
}

// Returns text printable, cut and padded to width characters: one column.
std::string column(const std::string &text, size_t width) {
    // Escaping comes first because it lengthens text: a tab becomes the two characters \t, and the
    // width must count both. clipCharacters subtracts 3 for its "...", so width must be at least
    // 3.
    return padCharacters(clipCharacters(printable(text), width), width);
}

// Returns records in the order people sort their names.
std::vector<const GradeRecord *> sortedByName(const std::vector<GradeRecord> &records) {
    std::vector<const GradeRecord *> sorted;
    for (const GradeRecord &r : records) sorted.push_back(&r);
    std::sort(sorted.begin(), sorted.end(),
              [](const GradeRecord *a, const GradeRecord *b) { return sortsBefore(a->name, b->name); });
    return sorted;
}

}  // namespace

std::string referenceSpread(const GradeReport &report) {
    int32_t least = 0, most = 0;
    for (const GradeRecord &record : report.submissions) {
        int32_t referenceMs = comparedWithMs(record);
        // Zero stands for no reference, here and as the unset value of least. With 0, 120 and 95,
        // the first is skipped, 120 sets both ends, and 95 lowers least, giving "de 95 a 120 ms".
        if (referenceMs == 0) continue;
        least = least == 0 ? referenceMs : std::min(least, referenceMs);
        most = std::max(most, referenceMs);
    }
    if (most == 0) return "ninguna se midió";
    // One machine's records judged at several times (a file changed and
    // graded again): their loads differ, not their machines.
    std::string relativeTo =
        report.shardCount > 1 ? "la máquina y la carga de su parte" : "la carga de cuando se juzgó";
    return "de " + std::to_string(least) + " a " + std::to_string(most) + " ms: cada veredicto es relativo a " +
           relativeTo;
}

std::string overheadText(const GradeRecord &record) {
    // A missing overhead would print as 0 %, so toTable tests for one before calling.
    return (record.stoppedEarly ? ">= " : "") + std::to_string(record.overheadPct.value_or(0)) + " %";
}

std::string toTable(const GradeReport &report) {
    std::string table;
    char line[1024];
    std::snprintf(line, sizeof line, "%-28s %-18s %9s %9s  %-24s %-10s %-9s %s\n", "entrega", "veredicto", "sobrecosto",
                  "tiempo", "caso", "extendidas", "nota", "diagnóstico");
    table += line;
    std::map<verdicts::Verdict, int> counts;
    for (const GradeRecord *record : sortedByName(report.submissions)) {
        const GradeRecord &r = *record;
        ++counts[r.verdict];
        std::string overhead = r.overheadPct ? overheadText(r) : "-";
        std::string time = r.timeMs ? std::to_string(*r.timeMs) + " ms" : "-";
        std::string extended = r.extraVerdict ? verdicts::verdictName(*r.extraVerdict) : "-";
        const std::string &diagnostic = r.diagnostic.empty() ? r.extraDiagnostic : r.diagnostic;
        std::snprintf(line, sizeof line, "%s %-18s %9s %9s  %s %-10s %-9s %s\n", column(r.name, 28).c_str(),
                      verdicts::verdictName(r.verdict), overhead.c_str(), time.c_str(), column(r.caseTitle, 24).c_str(),
                      extended.c_str(), markShown(r).c_str(), clipCharacters(printable(diagnostic), 60).c_str());
        table += line;
    }
    if (!report.isolated) table += std::string(kUnisolatedNote) + "\n";
    if (limitedPerProcess(report)) table += std::string(kPerProcessNote) + "\n";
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
    std::string late;
    int lateCount = 0;
    for (const GradeRecord *r : sortedByName(report.submissions)) {
        if (!r->late) continue;
        ++lateCount;
        late += "  " + printable(r->name) + ": " + lateText(*r) + "\n";
    }
    if (lateCount > 0) {
        table += std::to_string(lateCount) + (lateCount == 1 ? " entrega tardía:\n" : " entregas tardías:\n") + late;
    }
    return table;
}

std::string keptNote(const GradeRecord &record) {
    if (record.judgedAt.empty()) return "";
    std::string note = ": juzgada el " + record.judgedAt;
    int32_t referenceMs = comparedWithMs(record);
    if (referenceMs > 0) note += " contra una referencia de " + std::to_string(referenceMs) + " ms";
    return note;
}

std::string gradebookNotes(const std::string &file, const Gradebook &book) {
    std::string notes;
    auto list = [&](const std::vector<BookNote> &entries, const std::string &what) {
        if (entries.empty()) return;
        notes += printable(file) + ": " + std::to_string(entries.size()) + " " + what + ":\n";
        for (const BookNote &entry : entries)
            notes += "  " + printable(entry.name) + ": " + printable(entry.why) + "\n";
    };
    list(book.leftOut, book.leftOut.size() == 1 ? "entrega sin fila propia" : "entregas sin fila propia");
    list(book.absent, book.absent.size() == 1 ? "estudiante sin entrega" : "estudiantes sin entrega");
    list(book.kept, book.kept.size() == 1
                        ? "fila puesta a mano queda como estaba (--reemplazar-notas la reemplaza)"
                        : "filas puestas a mano quedan como estaban (--reemplazar-notas las reemplaza)");
    return notes;
}

}  // namespace reports
