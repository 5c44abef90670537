#include "reports/marks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>
#include <yaml-cpp/yaml.h>

#include "run/files.h"
#include "run/process.h"
namespace reports {
namespace {

// The word that sends a class to a person instead of a mark.
const char kReview[] = "revisar";

// The YAML reader counts lines from 0, editors from 1.
std::string where(const std::string &file, const YAML::Mark &mark) {
    return file + ": línea " + std::to_string(mark.line + 1) + ": ";
}

// Returns what the YAML reader's message (English) says is wrong, in the
// terms of a policy file's author.
std::string yamlFault(const std::string &message) {
    // The fragments are tried in this order and the first one found in the message wins; a message
    // that matches none gets the general advice at the end.
    static const std::pair<const char *, const char *> kFaults[] = {
        {"end of map", "una sección entre llaves queda sin cerrar ('}')"},
        {"end of sequence", "una lista queda sin cerrar (']')"},
        {"illegal map value", "un ':' donde no cabe (un texto con ':' va entre comillas)"},
        {"tab", "un tabulador en la sangría: sangre con espacios"},
        {"escape", "un escape desconocido entre comillas dobles"},
        {"block entry", "un '-' de lista donde se esperaba 'veredicto: puntos'"},
    };
    for (const auto &[english, spanish] : kFaults) {
        if (message.find(english) != std::string::npos) return spanish;
    }
    return "revise la sangría, los ':' y las comillas";
}

// Throws PolicyError, naming file and its line, when key is already in seen;
// adds it otherwise. A key given twice would be taken silently by YAML.
void once(std::set<std::string> &seen, const YAML::Node &key, const std::string &file) {
    if (!seen.insert(key.Scalar()).second) {
        throw PolicyError(where(file, key.Mark()) + "'" + key.Scalar() + "' aparece dos veces");
    }
}

// Reads one class's points: a number from 0 up, or "revisar".
std::optional<double> points(const YAML::Node &value, const std::string &file) {
    if (value.IsScalar()) {
        if (value.Scalar() == kReview) return std::nullopt;
        double number = 0;
        // decode also accepts YAML's infinities and NaN, which isfinite turns away. A key left
        // without a value is null, not a scalar, and ends in the error below.
        if (YAML::convert<double>::decode(value, number) && std::isfinite(number) && number >= 0) {
            return number;
        }
    }
    throw PolicyError(where(file, value.Mark()) + "los puntos deben ser un número desde 0 o '" + kReview + "'");
}

// Sets the classes that section names in table; every key must be one.
void readSection(const YAML::Node &section, const std::string &file,
                 std::map<verdicts::Verdict, std::optional<double>> &table) {
    // A section heading with nothing under it keeps the defaults.
    if (section.IsNull()) return;
    if (!section.IsMap()) throw PolicyError(where(file, section.Mark()) + "se esperaba 'veredicto: puntos'");
    // The set belongs to this section alone, so correcta may appear once under veredictos and
    // again under extendidas.
    std::set<std::string> seen;
    for (const auto &entry : section) {
        once(seen, entry.first, file);
        std::string key = entry.first.Scalar();
        std::optional<verdicts::Verdict> verdict = verdicts::verdictNamed(key);
        // The default table decides which classes a section accepts. Under extendidas these are
        // only correcta and incorrecta, so sospechosa is refused there although it is a verdict.
        if (!verdict || table.count(*verdict) == 0) {
            throw PolicyError(where(file, entry.first.Mark()) + "'" + key + "' no es un veredicto");
        }
        table[*verdict] = points(entry.second, file);
    }
}

// Throws unless no class is worth more than correcta.
void checkCorrectaIsBest(const std::map<verdicts::Verdict, std::optional<double>> &table, const std::string &section,
                         const std::string &file) {
    const std::optional<double> &best = table.at(verdicts::Verdict::kCorrecta);
    // maxMark dereferences correcta's points in both tables, so "revisar" cannot be allowed for
    // it.
    if (!best) throw PolicyError(file + ": " + section + ": correcta debe tener puntos");
    for (const auto &[verdict, value] : table) {
        // Classes without points are passed over, and a tie is allowed. Defaults count as well: a
        // file that only sets correcta to 4 is refused, because kDemasiadoLenta still holds its
        // default 5.
        if (value && *value > *best) {
            throw PolicyError(file + ": " + section + ": " + verdicts::verdictName(verdict) +
                              " no puede valer más que correcta");
        }
    }
}

// Reads what a late submission loses: points, or "N%" of the highest mark.
double lossIn(const YAML::Node &value, const std::string &file, double highest) {
    if (value.IsScalar()) {
        std::string text = value.Scalar();
        bool share = !text.empty() && text.back() == '%';
        if (share) text.pop_back();
        double number = 0;
        if (YAML::convert<double>::decode(YAML::Node(text), number) && std::isfinite(number) && number >= 0 &&
            (!share || number <= 100)) {
            return share ? number * highest / 100 : number;
        }
    }
    throw PolicyError(where(file, value.Mark()) +
                      "lo que pierde una entrega tardía debe ser un número de puntos desde 0 o un porcentaje ('10%')");
}

// Reads the section retraso: plazo, and por_dia or fija.
LatePolicy latePolicy(const YAML::Node &section, const std::string &file, double highest) {
    if (section.IsNull()) return {};
    if (!section.IsMap()) throw PolicyError(where(file, section.Mark()) + "se esperaba 'plazo', 'por_dia' o 'fija'");
    LatePolicy late;
    std::set<std::string> seen;
    for (const auto &entry : section) {
        once(seen, entry.first, file);
        std::string key = entry.first.Scalar();
        if (key == "plazo") {
            late.deadline = entry.second.IsScalar() ? wallClockSeconds(entry.second.Scalar()) : std::nullopt;
            if (!late.deadline) {
                throw PolicyError(where(file, entry.second.Mark()) +
                                  "el plazo debe ser una fecha y hora como \"2027-01-15 23:59\"");
            }
        } else if (key == "por_dia" || key == "fija") {
            late.loss = lossIn(entry.second, file, highest);
            late.perDay = key == "por_dia";
        } else {
            throw PolicyError(where(file, entry.first.Mark()) + "'" + key +
                              "' no es de retraso (plazo, por_dia, fija)");
        }
    }
    if (seen.count("por_dia") != 0 && seen.count("fija") != 0) {
        throw PolicyError(file + ": retraso: por_dia y fija no van juntas");
    }
    return late;
}

}  // namespace

MarkPolicy defaultPolicy() {
    MarkPolicy policy;
    using verdicts::Verdict;
    // Giving each class an entry first makes it a key that a policy file may set. The lines below
    // then raise or clear some of them; the best total is 7 + 3 = 10.
    for (const verdicts::VerdictClass &row : verdicts::kVerdictClasses) policy.judge[row.verdict] = 0.0;
    policy.judge[Verdict::kCorrecta] = 7.0;
    policy.judge[Verdict::kDemasiadoLenta] = 5.0;
    policy.judge[Verdict::kSospechosa] = std::nullopt;
    policy.judge[Verdict::kSinVeredicto] = std::nullopt;
    policy.extra = {{Verdict::kCorrecta, 3.0}, {Verdict::kIncorrecta, 0.0}};
    return policy;
}

MarkPolicy parsePolicy(const std::string &text, const std::string &file) {
    MarkPolicy policy = defaultPolicy();
    YAML::Node root;
    try {
        root = YAML::Load(text);
    } catch (const YAML::ParserException &e) {
        throw PolicyError(where(file, e.mark) + "no es YAML válido: " + yamlFault(e.msg));
    }
    // A file that sets nothing (empty, or comments alone) is most likely not
    // the one meant.
    if (root.IsNull()) throw PolicyError(file + ": está vacío: escriba los puntos que cambian o no dé --puntos");
    if (!root.IsMap()) throw PolicyError(file + ": se esperaban las secciones veredictos, extendidas y retraso");
    std::set<std::string> seen;
    std::optional<YAML::Node> late;
    for (const auto &entry : root) {
        once(seen, entry.first, file);
        std::string key = entry.first.Scalar();
        if (key == "veredictos") {
            readSection(entry.second, file, policy.judge);
        } else if (key == "extendidas") {
            readSection(entry.second, file, policy.extra);
        } else if (key == "retraso") {
            late = entry.second;
        } else {
            throw PolicyError(where(file, entry.first.Mark()) + "'" + key +
                              "' no es una sección (veredictos, extendidas, retraso)");
        }
    }
    checkCorrectaIsBest(policy.judge, "veredictos", file);
    checkCorrectaIsBest(policy.extra, "extendidas", file);
    const std::optional<double> &failed = policy.extra.at(verdicts::Verdict::kIncorrecta);
    if (failed && maxMark(policy) > 0 && *failed >= maxMark(policy)) {
        throw PolicyError(file + ": extendidas: incorrecta debe valer menos que la nota máxima");
    }
    if (late) policy.late = latePolicy(*late, file, maxMark(policy));
    return policy;
}

MarkPolicy readPolicy(const std::string &path) {
    std::error_code error;
    // The overload with an error code returns false for a missing path instead of throwing, so
    // this failure also reaches the caller as a PolicyError.
    if (!std::filesystem::is_regular_file(path, error)) throw PolicyError(path + ": no existe o no es un archivo");
    return parsePolicy(run::readFile(path), path);
}

double maxMark(const MarkPolicy &policy) {
    return *policy.judge.at(verdicts::Verdict::kCorrecta) + *policy.extra.at(verdicts::Verdict::kCorrecta);
}

Mark markFor(const MarkPolicy &policy, const GradeRecord &record) {
    Mark mark;
    if (!record.solutionCandidates.empty()) {
        mark.note = "varios archivos pueden ser la solución: una persona decide cuál se califica";
        return mark;
    }
    // Only one that passed the judge's checks has an extended verdict: when
    // they failed, the policy's extended incorrecta is its judge's part.
    bool extendedFailed =
        record.verdict == verdicts::Verdict::kIncorrecta && record.extraVerdict == verdicts::Verdict::kIncorrecta;
    const std::map<verdicts::Verdict, std::optional<double>> &table = extendedFailed ? policy.extra : policy.judge;
    auto judge = table.find(record.verdict);
    if (judge == table.end() || !judge->second) {
        mark.note = std::string("sin nota automática para ") + (extendedFailed ? "las pruebas extendidas " : "") +
                    verdicts::verdictName(record.verdict) + ": debe revisarla una persona";
        return mark;
    }
    mark.judgePoints = *judge->second;
    if (record.verdict == verdicts::Verdict::kCorrecta) {
        if (!record.extraVerdict) {
            mark.note = "las pruebas extendidas no corrieron: debe revisarla una persona";
            return mark;
        }
        auto extra = policy.extra.find(*record.extraVerdict);
        if (extra == policy.extra.end() || !extra->second) {
            mark.note = std::string("sin nota automática para las pruebas extendidas ") +
                        verdicts::verdictName(*record.extraVerdict) + ": debe revisarla una persona";
            return mark;
        }
        mark.extraPoints = *extra->second;
    }
    mark.mark = mark.judgePoints + mark.extraPoints;
    if (!record.late || policy.late.loss <= 0) return mark;
    if (policy.late.perDay && !record.lateSeconds) {
        mark.mark = std::nullopt;
        mark.note = "entregada tarde y la plataforma no dice cuánto: lo que pierde por día lo decide una persona";
        return mark;
    }
    mark.latePoints =
        policy.late.perDay ? policy.late.loss * static_cast<double>(lateDays(*record.lateSeconds)) : policy.late.loss;
    mark.mark = std::max(0.0, *mark.mark - mark.latePoints);
    return mark;
}

std::optional<double> noSubmissionMark(const MarkPolicy &policy) {
    // markFor looks at nothing but the verdicts, so an otherwise blank record is enough. The
    // result is empty if the policy sends this class to a person.
    GradeRecord none;
    none.verdict = verdicts::Verdict::kSinSolucion;
    return markFor(policy, none).mark;
}

void applyPolicy(const MarkPolicy &policy, GradeReport &report) {
    for (GradeRecord &record : report.submissions) {
        judgeLateness(policy.late, record);
        Mark mark = markFor(policy, record);
        record.mark = mark.mark;
        record.maxMark = maxMark(policy);
        record.markNote = mark.note;
        record.latePenalty = mark.latePoints > 0 ? std::optional<double>(mark.latePoints) : std::nullopt;
    }
}

std::string lateText(const GradeRecord &record) {
    if (!record.late) return "";
    std::string text = record.lateSeconds ? "entregada " + spanText(*record.lateSeconds) + " tarde"
                                          : "entregada tarde (la plataforma no dice cuánto)";
    if (record.latePenalty) {
        text += "; pierde " + markText(*record.latePenalty) + (*record.latePenalty == 1 ? " punto" : " puntos");
    }
    return text;
}

std::string markText(double mark) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", mark);
    std::string shown = text;
    // The decimal point stops the stripping, so zeros before it survive: "5.50" becomes "5.5", and
    // "10.00" becomes "10." and then "10".
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.') shown.pop_back();
    return shown;
}

std::string markShown(const GradeRecord &record) {
    // Without a positive maximum there is no scale to show a mark against, so this test comes
    // before the one for review.
    if (record.maxMark <= 0) return "-";
    return record.mark ? markText(*record.mark) + "/" + markText(record.maxMark) : "revisar";
}

}  // namespace reports
