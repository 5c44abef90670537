// Marks: how many points a submission's verdicts are worth, by a policy that
// the course sets in a small YAML file.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "reports/late.h"
#include "reports/record.h"

namespace reports {

/*
 * Points per verdict class of the judge, and the extended checks': extra
 * [kCorrecta] is added to the judge's correcta, and extra[kIncorrecta] is the
 * whole mark of a submission that passed the judge's checks and failed the
 * extended ones (incorrecta). A class without points (nullopt, "revisar" in
 * the file) gets no automatic mark: a person must look. Every class has an
 * entry; no class is worth more than correcta, nor an extended verdict more
 * than their correcta, so the maximum is judge[kCorrecta] + extra[kCorrecta],
 * and extra[kIncorrecta] is below it: a fault never gets the full mark.
 */
struct MarkPolicy {
    std::map<verdicts::Verdict, std::optional<double>> judge;  // by verdict class
    std::map<verdicts::Verdict, std::optional<double>> extra;  // correcta, incorrecta
    LatePolicy late;                                           // none by default
};

/*
 * A submission's mark: the points of each half, or a note instead of the
 * mark where the policy sends it to a person.
 */
struct Mark {
    std::optional<double> mark;  // judgePoints + extraPoints - latePoints (from 0 up), or none
    double judgePoints = 0;      // the judge's verdict's points
    double extraPoints = 0;      // the extended checks' points
    double latePoints = 0;       // what it lost for being late
    std::string note;            // why a person must look, or ""
};

// Thrown for a policy file that cannot be used; what() is one line naming
// the file and what is wrong.
struct PolicyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns the default policy: correcta 7 plus 3 for the extended checks'
// correcta, demasiado_lenta 5, sospechosa and sin_veredicto to a person,
// everything else 0 (failing the extended checks too).
MarkPolicy defaultPolicy();

// Returns the default policy with what the YAML text sets changed; file
// names it in errors. Throws PolicyError.
MarkPolicy parsePolicy(const std::string &text, const std::string &file);

// Returns the policy in the file at path; throws PolicyError.
MarkPolicy readPolicy(const std::string &path);

// Returns the highest mark the policy gives.
double maxMark(const MarkPolicy &policy);

// Returns the mark that policy gives record's verdicts, less what it loses
// for being late (never below 0); none, with a note, where a person must
// choose which of its files is the solution, or must set what a late one
// loses by the day where the platform does not say how late it was.
Mark markFor(const MarkPolicy &policy, const GradeRecord &record);

// Returns the mark that policy gives a student with no submission (its
// sin_solucion's), or none where a person must look.
std::optional<double> noSubmissionMark(const MarkPolicy &policy);

// Sets, by policy, whether every record of report was late and by how
// much (from its submission time, where it has one), and its mark, its
// maxMark, its markNote and its latePenalty.
void applyPolicy(const MarkPolicy &policy, GradeReport &report);

// Returns what every report says of record's lateness ("entregada 1 día y
// 3 h tarde; pierde 1 punto"), or "" for one not late.
std::string lateText(const GradeRecord &record);

// Returns a mark as text: at most two decimals, no trailing zeros ("7", "7.5").
std::string markText(double mark);

// Returns record's mark for a table: "7/10", "revisar" where a person must
// look, "-" where no policy was applied.
std::string markShown(const GradeRecord &record);

}  // namespace reports
