// Gradebooks: the marks as CSV files that learning platforms' grade imports
// take as they are, written from the submissions alone or into the roster
// that the platform's own download holds.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "reports/record.h"

namespace reports {

/*
 * A submission that has no row of its own in a gradebook (name is the
 * submission's) or a student of the roster who got none (name is the row's
 * identifier and name), and why, in the student's terms.
 */
struct BookNote {
    std::string name;
    std::string why;
};

/*
 * A gradebook file. Of one student's several submissions the platform's
 * rule picks the one that counts (identity's rank); the others, and every
 * submission that the platform's names do not identify or that the roster
 * lacks, are in leftOut. absent lists the roster's students without a
 * submission, who got the mark for none.
 */
struct Gradebook {
    std::string csv;
    std::vector<BookNote> leftOut;
    std::vector<BookNote> absent;
    std::vector<BookNote> kept;  // rows whose grade or feedback a person entered, kept as they were
};

// Thrown for a downloaded gradebook that cannot be filled; what() is one
// line that names the file.
struct GradebookError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/*
 * A gradebook as the platform gave it: its rows as read (the header first),
 * the columns that the grader fills, and the file's byte order mark and line
 * ending, which the filled file keeps. Student rows start at firstStudent
 * (after Canvas's "Points Possible" row); every other row stays as it is.
 */
struct Roster {
    std::string platform;  // "moodle" or "canvas"
    std::vector<std::vector<std::string>> rows;
    size_t firstStudent = 1;
    size_t idColumn = 0;                   // Moodle's Identifier, Canvas's ID
    size_t gradeColumn = 0;                // Moodle's Grade, Canvas's assignment
    std::optional<size_t> nameColumn;      // Moodle's Full name, Canvas's Student
    std::optional<size_t> feedbackColumn;  // Moodle's Feedback comments
    std::optional<double> maximum;         // the platform's highest mark, where it says
    std::string byteOrderMark, lineEnd;
};

// Returns the rows of CSV text (fields quoted or not, quotes doubled, lines
// ended by "\n" or "\r\n"); throws GradebookError, naming file, for a quote
// left open.
std::vector<std::vector<std::string>> readCsv(const std::string &text, const std::string &file);

// Returns Moodle's grading worksheet downloaded in text (from file), headed
// in English or, as a Spanish Moodle writes it, in Spanish: its Identifier
// (Identificador) and Grade (Calificación) columns, Full name, Feedback
// comments and Maximum Grade where it has them; throws GradebookError when
// it lacks a column or its maximum is not maxMark.
Roster readMoodleWorksheet(const std::string &text, const std::string &file, double maxMark);

// Returns Canvas's gradebook export in text (from file), whose assignment
// column is assignment or "assignment (id)", with its Points Possible as the
// maximum; throws GradebookError as readMoodleWorksheet does.
Roster readCanvasGradebook(const std::string &text, const std::string &file, const std::string &assignment,
                           double maxMark);

/*
 * How a gradebook is filled. earlier is the gradebook as it stands where the
 * filled one goes (an earlier grading's, perhaps reviewed by hand), or none;
 * a student's row missing from it stands as the roster has it. A row whose
 * standing grade or feedback is neither empty nor what this grading writes
 * was entered by a person: it keeps both cells byte for byte unless
 * replaceByHand (--reemplazar-notas) says otherwise.
 */
struct Filling {
    std::optional<double> noSubmission;  // the mark of a student without a submission, none: empty
    const Roster *earlier = nullptr;
    bool replaceByHand = false;
};

// Returns roster with every student's mark (and, in Moodle, the feedback as
// HTML) from the submission that counts, the mark for none for a student
// without one, every row a person entered as filling says, and every other
// cell as it was; throws GradebookError, naming file, when the report's
// maximum is not the roster's.
Gradebook fillRoster(const Roster &roster, const GradeReport &report, const Filling &filling, const std::string &file);

// Sets the submission time (submittedAt) of every record of report that is
// a Moodle student's from roster, Moodle's worksheet, where its column
// "Last modified (submission)" (a Spanish Moodle's "Última modificación
// (entrega)") has one.
void readSubmissionTimes(const Roster &roster, GradeReport &report);

// Returns the one line that stops a grading whose gradebook for platform
// (the roster downloaded, or none for one written from the submissions)
// has no row, or would have none, for any of the submissions named names;
// "" when one matches.
std::string unmatchedLine(const std::string &platform, const Roster *roster, const std::vector<std::string> &names,
                          const std::string &file);

// Returns Moodle's grading worksheet: "Identifier,Full name,Grade,Feedback
// comments", the identifier "Participant N", the grade empty where a person
// must look, the feedback as escaped HTML in <pre>.
Gradebook toMoodleWorksheet(const GradeReport &report);

// Returns Canvas's gradebook import: "Student,ID,SIS User ID,SIS Login ID,
// Section" and the assignment's column (its name in Canvas, "Name (123)"),
// a "Points Possible" row, the mark empty where a person must look.
Gradebook toCanvasGradebook(const GradeReport &report, const std::string &assignment);

// Returns the file that the gradebook downloaded at path is filled into,
// beside it: "hoja.csv" gives "hoja-notas.csv".
std::string filledPath(const std::string &path);

}  // namespace reports
