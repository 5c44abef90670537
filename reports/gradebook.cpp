#include "reports/gradebook.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>

#include "reports/digest.h"
#include "reports/feedback.h"
#include "reports/identity.h"
#include "reports/marks.h"
#include "reports/text.h"

namespace reports {
namespace {

const char kByteOrderMark[] = "\xef\xbb\xbf";

// The mark at the end of a feedback cell that says the grader wrote the
// row: an HTML comment, which the student does not see, holding a digest of
// the row's grade and feedback, so that a person's edit of either shows.
const char kSignStart[] = "<!-- asignarprev-grade ";
const char kSignEnd[] = " -->";

/*
 * The columns of Moodle's grading worksheet that the grader reads, each
 * under the heading that Moodle writes for it in English and in Spanish (its
 * language pack's words): a worksheet is read in either language and written
 * back with its own headings. An entry's place is its column's value.
 */
enum class Sheet { kIdentifier, kFullName, kGrade, kMaximumGrade, kSubmitted, kFeedback };

struct Heading {
    Sheet column;
    const char *english;
    const char *spanish;
};

constexpr Heading kMoodleHeadings[] = {
    {Sheet::kIdentifier, "Identifier", "Identificador"},
    {Sheet::kFullName, "Full name", "Nombre completo"},
    {Sheet::kGrade, "Grade", "Calificaci\xc3\xb3n"},
    {Sheet::kMaximumGrade, "Maximum Grade", "Calificaci\xc3\xb3n m\xc3\xa1xima"},
    {Sheet::kSubmitted, "Last modified (submission)", "\xc3\x9altima modificaci\xc3\xb3n (entrega)"},
    {Sheet::kFeedback, "Feedback comments", "Comentarios de retroalimentaci\xc3\xb3n"},
};

constexpr bool headingsInOrder() {
    if (std::size(kMoodleHeadings) != static_cast<size_t>(Sheet::kFeedback) + 1) return false;
    for (size_t i = 0; i < std::size(kMoodleHeadings); ++i) {
        if (static_cast<size_t>(kMoodleHeadings[i].column) != i) return false;
    }
    return true;
}
static_assert(headingsInOrder(), "kMoodleHeadings lists each column once, in the order of Sheet");

const Heading &headingOf(Sheet column) { return kMoodleHeadings[static_cast<size_t>(column)]; }

/*
 * The submissions of one platform's students: the one that counts of each
 * student (by id, with their name as the platform gives it), the students
 * whose entries tie (which counts is a person's call), and why every other
 * submission has no row of its own.
 */
struct Entries {
    // Points at records owned by the report and copies none. An id is either here or in tied,
    // never in both.
    std::map<std::string, const GradeRecord *> counted;
    std::set<std::string> tied;
    // Filled by entriesOf with unidentified names first, in report order, then the unused entries
    // student by student in the text order of their ids.
    std::vector<BookNote> leftOut;
};

// Returns what a platform is called in its gradebook's notes.
std::string platformName(const std::string &platform) { return platform == "moodle" ? "Moodle" : "Canvas"; }

// Returns the submissions of report by platform's rule: of one student's
// entries, the one of highest rank counts.
Entries entriesOf(const GradeReport &report, const std::string &platform) {
    // Grouping comes first because neither the highest rank nor a tie is known until all of a
    // student's entries have been seen.
    std::map<std::string, std::vector<std::pair<Identity, const GradeRecord *>>> byStudent;
    Entries entries;
    for (const GradeRecord &r : report.submissions) {
        Identity identity = identify(r.name);
        if (identity.platform == platform) {
            byStudent[identity.studentId].emplace_back(identity, &r);
        } else {
            entries.leftOut.push_back({r.name, "su nombre no es el de una descarga de " + platformName(platform)});
        }
    }
    for (const auto &[id, found] : byStudent) {
        // No group is empty, since a key appears only when an entry is added, so best can be
        // dereferenced. On equal ranks max_element returns the first, which is why the tie needs
        // its own count below.
        auto best = std::max_element(found.begin(), found.end(),
                                     [](const auto &a, const auto &b) { return a.first.rank < b.first.rank; });
        // Counts the entries that share the top rank, best included. Ranks 1, 3, 3 give 2, a tie;
        // ranks 1, 1, 3 give 1, so the entry of rank 3 counts even though lower ones repeat.
        bool tie = std::count_if(found.begin(), found.end(),
                                 [&](const auto &entry) { return entry.first.rank == best->first.rank; }) > 1;
        if (tie) {
            entries.tied.insert(id);
        } else {
            entries.counted[id] = best->second;
        }
        for (const auto &[identity, record] : found) {
            // Compares addresses, not names, so two records with the same name stay distinct. In a
            // tie nothing is skipped and every entry of the student gets a note.
            if (record == best->second && !tie) continue;
            entries.leftOut.push_back(
                {record->name,
                 tie && identity.rank == best->first.rank
                     ? "una de varias entregas iguales de " + identity.student + ": cuál cuenta lo decide una persona"
                     : "cuenta otra entrega de " + identity.student + ", " + best->second->name +
                           (platform == "moodle" ? " (la de archivo)" : " (la última)")});
        }
    }
    return entries;
}

// A record without a mark gives an empty cell, never a zero, so an ungraded submission can't be
// taken for a failed one.
std::string markField(const GradeRecord &r) { return r.mark ? markText(*r.mark) : ""; }

// Returns the feedback as Moodle's comment takes it: HTML, in <pre> for the
// drawing's spaces.
std::string moodleFeedback(const GradeRecord &r) { return "<pre>" + htmlText(feedbackText(r)) + "</pre>"; }

// Returns feedback with the grader's mark for a row of grade and feedback.
std::string signedFeedback(const std::string &grade, const std::string &feedback) {
    return feedback + kSignStart + sha256Hex(grade + "\n" + feedback).substr(0, 16) + kSignEnd;
}

// Returns the submissions of entries that counted, in the report's order.
// (The records are the report's: their addresses are its order.)
std::vector<std::pair<std::string, const GradeRecord *>> inReportOrder(const Entries &entries) {
    // The map yields students in id order; copying to a vector allows sorting by record address,
    // which follows the report.
    std::vector<std::pair<std::string, const GradeRecord *>> rows(entries.counted.begin(), entries.counted.end());
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    return rows;
}

// Returns the index of the column named name in header, or none.
std::optional<size_t> columnOf(const std::vector<std::string> &header, const std::string &name) {
    auto found = std::find(header.begin(), header.end(), name);
    if (found == header.end()) return std::nullopt;
    return static_cast<size_t>(found - header.begin());
}

// Returns the error for file, which is not what for want of the column named name.
GradebookError missingColumn(const std::string &file, const std::string &what, const std::string &name) {
    return GradebookError(file + ": no es " + what + ": le falta la columna " + name);
}

// Returns the column named name of header; throws GradebookError naming
// file when there is none.
size_t requiredColumn(const std::vector<std::string> &header, const std::string &name, const std::string &file,
                      const std::string &what) {
    std::optional<size_t> column = columnOf(header, name);
    if (!column) throw missingColumn(file, what, name);
    return *column;
}

// Returns the index of the worksheet's column in header, under its English
// or its Spanish heading, or none.
std::optional<size_t> moodleColumn(const std::vector<std::string> &header, Sheet column) {
    std::optional<size_t> found = columnOf(header, headingOf(column).english);
    return found ? found : columnOf(header, headingOf(column).spanish);
}

// Returns the worksheet's column of header; throws GradebookError naming
// file, and the column as the worksheet's language heads it, when there is none.
size_t requiredMoodleColumn(const std::vector<std::string> &header, Sheet column, const std::string &file,
                            const std::string &what) {
    if (std::optional<size_t> found = moodleColumn(header, column)) return *found;
    bool spanish = std::any_of(std::begin(kMoodleHeadings), std::end(kMoodleHeadings),
                               [&](const Heading &h) { return columnOf(header, h.spanish).has_value(); });
    throw missingColumn(file, what, spanish ? headingOf(column).spanish : headingOf(column).english);
}

// Returns text (as "10.00" or "10,00") as a number, or none.
std::optional<double> numberIn(std::string text) {
    // Makes a decimal comma readable to strtod, so "10,00" becomes "10.00". The text is taken by
    // value, so the caller's cell keeps its comma.
    std::replace(text.begin(), text.end(), ',', '.');
    char *end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The whole cell must be a number: "10 pts" stops strtod early and gives none. The finite
    // check rejects "inf" and "nan", which strtod accepts.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Throws GradebookError, naming file, unless the platform's maximum is
// maxMark (0: not known).
void checkMaximum(const std::optional<double> &maximum, double maxMark, const std::string &file,
                  const std::string &platform) {
    // An unknown maximum on either side passes. The tolerance absorbs rounding at two decimals: 10
    // against 10.004 is accepted, 10 against 10.01 is not.
    if (!maximum || maxMark <= 0 || std::fabs(*maximum - maxMark) < 0.005) return;
    throw GradebookError(file + ": " + platformName(platform) + " califica sobre " + markText(*maximum) +
                         " y los puntos dan como máximo " + markText(maxMark) +
                         ": iguale la nota máxima de la tarea y la de --puntos");
}

// Returns the roster of text with its rows read and its byte order mark and
// line ending noted; throws GradebookError for an empty file.
Roster rosterOf(const std::string &platform, const std::string &text, const std::string &file) {
    Roster roster;
    roster.platform = platform;
    // Without removing the mark, the first header cell would begin with those three bytes and its
    // column would not be found by name. Text shorter than three bytes simply compares unequal.
    bool marked = text.compare(0, 3, kByteOrderMark) == 0;
    roster.byteOrderMark = marked ? kByteOrderMark : "";
    // A single "\r\n" anywhere selects that ending for every row written back.
    roster.lineEnd = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    roster.rows = readCsv(marked ? text.substr(3) : text, file);
    if (roster.rows.empty()) throw GradebookError(file + ": está vacío");
    return roster;
}

// Returns the student's id in row of roster, or "" for a row of no student.
std::string idOf(const Roster &roster, const std::vector<std::string> &row) {
    // Short rows, such as a blank line read as one empty field, count as rows of no student and so
    // pass through unfilled.
    if (roster.idColumn >= row.size()) return "";
    // Moodle's cell is cut after its last space, so "Participant 1234567" gives "1234567". With no
    // space rfind returns npos, and npos + 1 wraps to 0, which keeps the whole cell.
    std::string id = row[roster.idColumn];
    // Moodle's identifier is "Participant 1234567".
    if (roster.platform == "moodle") id = id.substr(id.rfind(' ') + 1);
    bool digits = !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
    return digits ? id : "";
}

// Returns who row is, for a note: its identifier and its name.
std::string whoIs(const Roster &roster, const std::vector<std::string> &row) {
    std::string who = row[roster.idColumn];
    std::optional<size_t> name = roster.nameColumn;
    if (name && *name < row.size() && !row[*name].empty()) who += ", " + row[*name];
    return who;
}

// A student's grade and feedback cells as a gradebook holds them.
struct Cells {
    std::string grade, feedback;
};

// Returns the grade and feedback cells of row, a row of book.
Cells cellsOf(const Roster &book, const std::vector<std::string> &row) {
    Cells cells;
    if (book.gradeColumn < row.size()) cells.grade = row[book.gradeColumn];
    if (book.feedbackColumn && *book.feedbackColumn < row.size()) cells.feedback = row[*book.feedbackColumn];
    return cells;
}

// Returns whether cells hold what a person entered: unless the grader's mark
// says it wrote them as they are, a grade or a feedback that is neither
// empty nor what this grading writes (grade, feedback). A grade is the same
// number however the platform writes it ("7.00", "7,0").
bool enteredByHand(const Cells &cells, const std::string &grade, const std::string &feedback, bool withFeedback) {
    size_t mark = cells.feedback.rfind(kSignStart);
    if (withFeedback && mark != std::string::npos &&
        cells.feedback == signedFeedback(cells.grade, cells.feedback.substr(0, mark))) {
        return false;
    }
    std::optional<double> standing = numberIn(cells.grade), written = numberIn(grade);
    bool sameGrade = cells.grade == grade || (standing && written && std::fabs(*standing - *written) < 0.005);
    bool sameFeedback = !withFeedback || cells.feedback.empty() || cells.feedback == feedback;
    return (!cells.grade.empty() && !sameGrade) || !sameFeedback;
}

// Returns what the table says of a row kept as a person entered it, with
// the mark this grading gives (none: a person's).
std::string handNote(const Cells &cells, const std::optional<std::string> &graded) {
    std::string what = cells.grade.empty() ? "sin nota, con un comentario puesto a mano" : "nota " + cells.grade;
    return what + " (esta calificación da " + graded.value_or("revisar") + ")";
}

// Returns the mark this grading gives the student id of entries, as a
// gradebook writes it, or none where a person must look.
std::optional<std::string> gradedMark(std::map<std::string, const GradeRecord *>::const_iterator counted,
                                      const Entries &entries, const std::string &id, const Filling &filling) {
    if (counted != entries.counted.end()) {
        if (!counted->second->mark) return std::nullopt;
        return markText(*counted->second->mark);
    }
    if (entries.tied.count(id) != 0 || !filling.noSubmission) return std::nullopt;
    return markText(*filling.noSubmission);
}

}  // namespace

std::vector<std::vector<std::string>> readCsv(const std::string &text, const std::string &file) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // fieldStarted tells an empty field that was written, such as a final "" with no line end,
    // from having nothing left to read.
    bool quoted = false, fieldStarted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // Inside quotes commas and line breaks are data, so a multi-line feedback cell stays
            // in one field.
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                // A doubled quote stands for one quote, and the extra increment skips its second
                // half; otherwise that half would close the field.
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = fieldStarted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
            fieldStarted = true;
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            // Steps over the "\n" of a "\r\n" pair. A "\r\" without "\n" after it is kept as field
            // text.
            if (c == '\r') ++i;
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted) throw GradebookError(file + ": no es CSV: una comilla queda abierta");
    // Adds a last row that has no line end. Text that ends in a line break leaves all three
    // conditions false, so no empty row is added.
    if (fieldStarted || !field.empty() || !row.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

Roster readMoodleWorksheet(const std::string &text, const std::string &file, double maxMark) {
    Roster roster = rosterOf("moodle", text, file);
    const std::vector<std::string> &header = roster.rows[0];
    const std::string what = "una hoja de calificación de Moodle";
    roster.idColumn = requiredMoodleColumn(header, Sheet::kIdentifier, file, what);
    roster.gradeColumn = requiredMoodleColumn(header, Sheet::kGrade, file, what);
    roster.nameColumn = moodleColumn(header, Sheet::kFullName);
    roster.feedbackColumn = moodleColumn(header, Sheet::kFeedback);
    if (std::optional<size_t> maximum = moodleColumn(header, Sheet::kMaximumGrade)) {
        for (size_t i = 1; i < roster.rows.size() && !roster.maximum; ++i) {
            if (*maximum < roster.rows[i].size()) roster.maximum = numberIn(roster.rows[i][*maximum]);
        }
    }
    checkMaximum(roster.maximum, maxMark, file, roster.platform);
    return roster;
}

Roster readCanvasGradebook(const std::string &text, const std::string &file, const std::string &assignment,
                           double maxMark) {
    Roster roster = rosterOf("canvas", text, file);
    const std::vector<std::string> &header = roster.rows[0];
    const std::string what = "un libro de calificaciones de Canvas";
    roster.nameColumn = requiredColumn(header, "Student", file, what);
    roster.idColumn = requiredColumn(header, "ID", file, what);
    std::vector<size_t> named;
    for (size_t i = 0; i < header.size(); ++i) {
        const std::string &title = header[i];
        bool withId = title.size() > assignment.size() + 3 &&
                      title.compare(0, assignment.size() + 2, assignment + " (") == 0 && title.back() == ')';
        if (title == assignment || withId) named.push_back(i);
    }
    if (named.size() != 1) {
        throw GradebookError(file + ": " + (named.empty() ? "no tiene" : "tiene varias") + " columnas de la tarea " +
                             assignment + ": nómbrela como en su encabezado con --canvas-tarea \"Nombre (123456)\"");
    }
    roster.gradeColumn = named[0];
    if (roster.rows.size() > 1 && !roster.rows[1].empty() &&
        roster.rows[1][0].find("Points Possible") != std::string::npos) {
        roster.firstStudent = 2;
        if (roster.gradeColumn < roster.rows[1].size()) roster.maximum = numberIn(roster.rows[1][roster.gradeColumn]);
    }
    checkMaximum(roster.maximum, maxMark, file, roster.platform);
    return roster;
}

Gradebook fillRoster(const Roster &roster, const GradeReport &report, const Filling &filling, const std::string &file) {
    for (const GradeRecord &r : report.submissions) checkMaximum(roster.maximum, r.maxMark, file, roster.platform);
    Entries entries = entriesOf(report, roster.platform);
    Gradebook book;
    std::set<std::string> listed;
    std::vector<std::vector<std::string>> rows = roster.rows;
    size_t widest = std::max(roster.gradeColumn, roster.feedbackColumn.value_or(0)) + 1;
    std::map<std::string, std::vector<std::string>> earlier;
    if (filling.earlier != nullptr) {
        for (size_t i = filling.earlier->firstStudent; i < filling.earlier->rows.size(); ++i) {
            std::string id = idOf(*filling.earlier, filling.earlier->rows[i]);
            if (!id.empty()) earlier.emplace(id, filling.earlier->rows[i]);
        }
    }
    for (size_t i = roster.firstStudent; i < rows.size(); ++i) {
        std::vector<std::string> &row = rows[i];
        std::string id = idOf(roster, row);
        if (id.empty()) continue;
        listed.insert(id);
        if (row.size() < widest) row.resize(widest);
        auto counted = entries.counted.find(id);
        std::string grade, feedback;
        if (counted != entries.counted.end()) {
            grade = markField(*counted->second);
            feedback = moodleFeedback(*counted->second);
        } else if (entries.tied.count(id) == 0) {
            grade = filling.noSubmission ? markText(*filling.noSubmission) : "";
            feedback = "Sin entrega.";
            book.absent.push_back({whoIs(roster, row), filling.noSubmission
                                                           ? "sin entrega: " + markText(*filling.noSubmission)
                                                           : "sin entrega: la nota la pone una persona"});
        }
        if (!feedback.empty()) feedback = signedFeedback(grade, feedback);
        auto standing = earlier.find(id);
        Cells before = cellsOf(filling.earlier != nullptr && standing != earlier.end() ? *filling.earlier : roster,
                               standing != earlier.end() ? standing->second : row);
        if (!filling.replaceByHand && enteredByHand(before, grade, feedback, roster.feedbackColumn.has_value())) {
            grade = before.grade;
            feedback = before.feedback;
            book.kept.push_back({whoIs(roster, row), handNote(before, gradedMark(counted, entries, id, filling))});
        }
        row[roster.gradeColumn] = grade;
        if (roster.feedbackColumn) row[*roster.feedbackColumn] = feedback;
    }
    book.leftOut = entries.leftOut;
    for (const auto &[id, record] : inReportOrder(entries)) {
        if (listed.count(id) == 0)
            book.leftOut.push_back({record->name, "su estudiante, " + id + ", no está en " + file});
    }
    book.csv = roster.byteOrderMark;
    for (const std::vector<std::string> &row : rows) {
        for (size_t i = 0; i < row.size(); ++i) book.csv += (i > 0 ? "," : "") + csvQuoted(row[i]);
        book.csv += roster.lineEnd;
    }
    return book;
}

void readSubmissionTimes(const Roster &roster, GradeReport &report) {
    if (roster.platform != "moodle") return;
    std::optional<size_t> column = moodleColumn(roster.rows[0], Sheet::kSubmitted);
    if (!column) return;
    std::map<std::string, std::string> times;
    for (size_t i = roster.firstStudent; i < roster.rows.size(); ++i) {
        const std::vector<std::string> &row = roster.rows[i];
        // Moodle writes "-" for no submission.
        if (*column < row.size() && row[*column] != "-" && !row[*column].empty())
            times[idOf(roster, row)] = row[*column];
    }
    for (GradeRecord &record : report.submissions) {
        Identity identity = identify(record.name);
        auto time = times.find(identity.studentId);
        if (identity.platform == "moodle" && time != times.end()) record.submittedAt = time->second;
    }
}

std::string unmatchedLine(const std::string &platform, const Roster *roster, const std::vector<std::string> &names,
                          const std::string &file) {
    std::set<std::string> ids;
    std::map<std::string, int> byPlatform;
    for (const std::string &name : names) {
        Identity identity = identify(name);
        ++byPlatform[identity.platform];
        if (identity.platform == platform) ids.insert(identity.studentId);
    }
    std::string other = platform == "moodle" ? "canvas" : "moodle";
    std::string counts = "(" + std::to_string(byPlatform[platform]) + " de " + platformName(platform) + ", " +
                         std::to_string(byPlatform[other]) + " de " + platformName(other) + ", " +
                         std::to_string(byPlatform[""]) + " de ninguna)";
    if (roster == nullptr) {
        if (!ids.empty()) return "";
        return file + ": ninguna entrega de la carpeta tiene nombre de una descarga de " + platformName(platform) +
               " " + counts + ": ¿es la plataforma del curso?";
    }
    for (size_t i = roster->firstStudent; i < roster->rows.size(); ++i) {
        if (ids.count(idOf(*roster, roster->rows[i])) != 0) return "";
    }
    return file + ": ninguna de sus filas es de una entrega de la carpeta " + counts +
           ": ¿es el archivo de otra plataforma o de otro curso?";
}

Gradebook toMoodleWorksheet(const GradeReport &report) {
    Entries entries = entriesOf(report, "moodle");
    Gradebook book;
    for (Sheet column : {Sheet::kIdentifier, Sheet::kFullName, Sheet::kGrade, Sheet::kFeedback}) {
        book.csv += std::string(column == Sheet::kIdentifier ? "" : ",") + headingOf(column).english;
    }
    book.csv += "\n";
    for (const auto &[id, r] : inReportOrder(entries)) {
        book.csv += "Participant " + id + "," + csvField(identify(r->name).student) + "," + markField(*r) + "," +
                    csvText(signedFeedback(markField(*r), moodleFeedback(*r))) + "\n";
    }
    book.leftOut = entries.leftOut;
    return book;
}

Gradebook toCanvasGradebook(const GradeReport &report, const std::string &assignment) {
    double possible = 0;
    // Takes the largest maximum among the records; it stays 0 when the report is empty or no
    // record gives a positive one.
    for (const GradeRecord &r : report.submissions) possible = std::max(possible, r.maxMark);
    Entries entries = entriesOf(report, "canvas");
    Gradebook book;
    book.csv = "Student,ID,SIS User ID,SIS Login ID,Section," + csvField(assignment) + "\nPoints Possible,,,,," +
               markText(possible) + "\n";
    for (const auto &[id, r] : inReportOrder(entries)) {
        // The four commas after the id leave the two SIS columns and Section empty, which puts the
        // mark in the sixth column, under the assignment.
        book.csv += csvField(identify(r->name).student) + "," + id + ",,,," + markField(*r) + "\n";
    }
    book.leftOut = entries.leftOut;
    return book;
}

std::string filledPath(const std::string &path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // The dot must belong to an extension. In "v1.2/hoja" it lies before the slash, and in
    // "dir/.csv" it starts the name, so both get the suffix at the end. Without a slash, npos + 1
    // is 0, which covers a bare ".csv" as well.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) {
        return path + "-notas";
    }
    return path.substr(0, dot) + "-notas" + path.substr(dot);
}

}  // namespace reports
