// Marks: how many points a submission's verdicts are worth, by a policy that
// the course sets in a small YAML file.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "reports/record.h"

namespace grading {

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
};

/*
 * A submission's mark: the points of each half, or a note instead of the
 * mark where the policy sends it to a person.
 */
struct Mark {
    std::optional<double> mark;  // judgePoints + extraPoints, or none
    double judgePoints = 0;      // the judge's verdict's points
    double extraPoints = 0;      // the extended checks' points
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

// Returns the mark that policy gives record's verdicts; none, with a note,
// where a person must choose which of its files is the solution.
Mark markFor(const MarkPolicy &policy, const GradeRecord &record);

// Returns the mark that policy gives a student with no submission (its
// sin_solucion's), or none where a person must look.
std::optional<double> noSubmissionMark(const MarkPolicy &policy);

// Sets mark, maxMark and markNote of every record of report by policy.
void applyPolicy(const MarkPolicy &policy, GradeReport &report);

// Returns a mark as text: at most two decimals, no trailing zeros ("7", "7.5").
std::string markText(double mark);

// Returns record's mark for a table: "7/10", "revisar" where a person must
// look, "-" where no policy was applied.
std::string markShown(const GradeRecord &record);

}  // namespace grading
