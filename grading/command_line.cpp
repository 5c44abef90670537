#include "grading/command_line.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>

#include "run/parse.h"
#include "verdicts/jobs.h"

namespace grading {
namespace {

constexpr int64_t kMostJobs = 1024;

// An application whose help is in Spanish, and whose texts are never shown:
// every error it throws becomes one of ours.
void speakSpanish(CLI::App &app) {
    app.set_help_flag("-h,--help", "Muestra esta ayuda")->group("Opciones");
    // Leftover arguments are collected and not thrown as errors, so that parse can name the first
    // one in its own words.
    app.allow_extras();
    // The formatter is shared with app, so relabelling it here changes the help that app prints.
    auto format = app.get_formatter();
    format->label("Usage", "Uso");
    format->label("OPTIONS", "OPCIONES");
    format->label("Positionals", "Argumentos");
    format->label("REQUIRED", "(obligatorio)");
    format->column_width(28);
}

// Binds value by reference: the library writes to it during the parse, so it must still exist
// then. The type is only the word that the help shows after the option.
CLI::Option *option(CLI::App &app, const std::string &names, std::string &value, const std::string &type,
                    const std::string &description) {
    return app.add_option(names, value, description)->type_name(type)->group("Opciones");
}

void addReportOptions(CLI::App &app, ReportFiles &files) {
    option(app, "--json", files.json, "ARCHIVO", "Informe JSON");
    option(app, "--csv", files.csv, "ARCHIVO", "Informe CSV");
    option(app, "--junit", files.junit, "ARCHIVO", "Informe JUnit XML");
    option(app, "--html", files.html, "ARCHIVO", "Informe HTML, una página para abrir en el navegador");
    option(app, "--retroalimentacion", files.feedbackDir, "CARPETA", "Un texto de retroalimentación por entrega");
    option(app, "--moodle", files.moodle, "ARCHIVO", "Hoja de calificación CSV para Moodle");
    option(app, "--canvas", files.canvas, "ARCHIVO", "Libro de calificaciones CSV para Canvas");
    option(app, "--canvas-tarea", files.canvasColumn, "COLUMNA",
           "Columna de la tarea en Canvas, como en su exportación: \"Nombre (123456)\"");
    app.add_flag("--reemplazar-notas", files.replaceByHand,
                 "Reemplaza también las notas y comentarios puestos a mano en las hojas de Moodle y Canvas")
        ->group("Opciones");
}

// Returns text as a whole number from lo to hi; throws UsageError naming
// the option otherwise.
int64_t wholeOption(const std::string &name, const std::string &text, int64_t lo, int64_t hi, const std::string &unit) {
    std::optional<int64_t> value = run::wholeNumber(text, lo, hi);
    if (!value) {
        throw UsageError(name + " debe ser un número entero de " + std::to_string(lo) + " a " + std::to_string(hi) +
                         unit + ", no '" + text + "'");
    }
    return *value;
}

/*
 * The options of a judging run (grading a folder, or Gradescope's one
 * submission) as the library reads them, before they are checked.
 */
struct JudgingTexts {
    std::string jobs, ref, seconds;
    // Set by addJudgingOptions, which must run before applyJudgingOptions. The options belong to
    // the CLI::App, so these pointers are good only while it lives.
    CLI::Option *jobsGiven, *refGiven, *secondsGiven;
    bool unisolated = false;
};

// Binds to both line and texts, so neither may be moved or destroyed before the parse.
void addJudgingOptions(CLI::App &app, CommandLine &line, JudgingTexts &texts) {
    texts.jobsGiven = option(app, "-j,--jobs", texts.jobs, "N", "Jueces a la vez (por omisión, uno por núcleo)");
    texts.refGiven = option(app, "--ref", texts.ref, "MS", "Tiempo de referencia en ms, en vez de medirlo");
    texts.secondsGiven =
        option(app, "--limite-tiempo", texts.seconds, "S", "Límite de tiempo real de cada juez, en segundos");
    option(app, "--puntos", line.policyFile, "ARCHIVO", "Archivo YAML con los puntos de cada veredicto");
    app.add_flag("--sin-aislamiento", texts.unisolated,
                 "Corre las entregas sin sandbox, solo donde no arranca (los informes lo dicen)")
        ->group("Opciones");
    option(app, "--kit", line.options.kit, "ARCHIVO", "asignarprev-build-judge de la compilación");
}

// Checks the judging options that were given and sets them in line.
void applyJudgingOptions(const JudgingTexts &texts, CommandLine &line) {
    if (texts.unisolated) line.options.isolation = run::Isolation::kNone;
    if (texts.jobsGiven->count() > 0) {
        line.options.jobs = static_cast<int>(wholeOption("-j", texts.jobs, 1, kMostJobs, ""));
    }
    if (texts.refGiven->count() > 0) {
        line.options.refMs = static_cast<int32_t>(wholeOption("--ref", texts.ref, 1, INT32_MAX, " ms"));
    }
    if (texts.secondsGiven->count() > 0) {
        line.options.wallSeconds = wholeOption("--limite-tiempo", texts.seconds, 1, verdicts::kMostWallSeconds, " s");
    }
}

// Returns how many of args give app's option named name, by any of its
// names, its value after the name or after '='.
int timesGiven(const CLI::App &app, const std::vector<std::string> &args, const std::string &name) {
    const CLI::Option *given = app.get_option_no_throw(name);
    if (given == nullptr) return 0;
    std::vector<std::string> names;
    for (const std::string &l : given->get_lnames()) names.push_back("--" + l);
    for (const std::string &s : given->get_snames()) names.push_back("-" + s);
    int times = 0;
    for (const std::string &arg : args) {
        for (const std::string &n : names) {
            if (arg == n || arg.rfind(n + "=", 0) == 0) ++times;
        }
    }
    return times;
}

// Parses args into app; returns app's help when they ask for it, "" otherwise.
std::string parse(CLI::App &app, const std::vector<std::string> &args, const std::string &required) {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp &) {
        return app.help();
    } catch (const CLI::RequiredError &) {
        throw UsageError(required);
    } catch (const CLI::ParseError &e) {
        // The library's texts start with the option's name: "--json: ...".
        std::string what = e.what();
        std::string name = what.substr(0, what.find(':'));
        if (e.get_name() == "ArgumentMismatch" && timesGiven(app, args, name) > 1) {
            throw UsageError("La opción " + name + " aparece más de una vez; úsela una sola vez");
        }
        if (e.get_name() == "ArgumentMismatch") throw UsageError("Falta el valor de " + name);
        throw UsageError("Argumentos que no se entienden (" + name + "); vea asignarprev-grade --help");
    }
    std::vector<std::string> extra = app.remaining();
    if (!extra.empty()) {
        throw UsageError((extra[0].rfind('-', 0) == 0 ? "Opción desconocida: " : "Argumento de más: ") + extra[0]);
    }
    return "";
}

// The similarity pass's own options, their names after prefix: the
// threshold (whose text is kept in threshold, to be checked) and the base.
CLI::Option *addSimilarityOptions(CLI::App &app, const std::string &prefix, CommandLine &line, std::string &threshold) {
    app.add_option("--" + prefix + "base", line.similarity.base,
                   "Código que el curso dio a todos, que no cuenta (por omisión, el ejemplo del README y "
                   "asignar_prev.h); puede repetirse")
        ->type_name("ARCHIVO")
        ->group("Similitud");
    return app
        .add_option("--" + prefix + "umbral", threshold,
                    "Similitud desde la que se muestra un par (por omisión " +
                        std::to_string(std::lround(similarity::Params{}.threshold * 100)) + ")")
        ->type_name("PCT")
        ->group("Similitud");
}

// Checks the threshold given as text, if any, and sets it in line.
void applySimilarityThreshold(const CLI::Option *given, const std::string &name, const std::string &text,
                              CommandLine &line) {
    if (given->count() > 0)
        line.similarity.threshold = static_cast<double>(wholeOption(name, text, 1, 100, " %")) / 100;
}

CommandLine parseSimilarity(const std::vector<std::string> &args, const GradeOptions &defaults) {
    CommandLine line;
    line.similarityOnly = true;
    line.similarity.asked = true;
    line.options = defaults;
    CLI::App app{
        "Compara las entregas de CARPETA, o las de los informes JSON de una calificación con --similitud, "
        "y muestra los pares parecidos: una persona mira, no decide ninguna nota.",
        "asignarprev-grade similitud"};
    speakSpanish(app);
    std::string threshold, jobs;
    app.add_option("ENTRADA", line.inputs, "Carpeta de entregas, o informes JSON")->type_name("")->required();
    option(app, "--json", line.files.json, "ARCHIVO", "Informe JSON");
    option(app, "--html", line.files.html, "ARCHIVO", "Informe HTML, una página para abrir en el navegador");
    CLI::Option *jobsGiven = option(app, "-j,--jobs", jobs, "N", "Lectores a la vez (por omisión, uno por núcleo)");
    CLI::Option *thresholdGiven = addSimilarityOptions(app, "", line, threshold);
    line.help = parse(app, args, "Falta la carpeta de entregas o los informes; vea asignarprev-grade similitud --help");
    if (!line.help.empty()) return line;
    applySimilarityThreshold(thresholdGiven, "--umbral", threshold, line);
    if (jobsGiven->count() > 0) line.options.jobs = static_cast<int>(wholeOption("-j", jobs, 1, kMostJobs, ""));
    return line;
}

// args comes without the word "merge". No defaults are taken, since merging offers none of the
// judging options.
CommandLine parseMerge(const std::vector<std::string> &args) {
    CommandLine line;
    line.merge = true;
    CLI::App app{
        "Une los informes JSON de las partes de una calificación (--shard) en uno solo, "
        "del que escribe los informes pedidos.",
        "asignarprev-grade merge"};
    speakSpanish(app);
    app.add_option("INFORMES", line.inputs, "Informes JSON de las partes")->type_name("")->required();
    addReportOptions(app, line.files);
    option(app, "--puntos", line.policyFile, "ARCHIVO",
           "Archivo YAML con los puntos de cada veredicto (sin el, quedan las notas de las partes)");
    app.add_flag("--parcial", line.partial, "Une aunque falten partes, en un informe que dice que es parcial")
        ->group("Opciones");
    line.help = parse(app, args, "Faltan los informes JSON que unir");
    return line;
}

}  // namespace

CommandLine parseGradescope(const std::vector<std::string> &args, const GradeOptions &defaults) {
    CommandLine line;
    line.gradescope = true;
    line.options = defaults;
    CLI::App app{
        "Califica la entrega de Gradescope, en AUTOGRADER_ROOT/submission (por omisión "
        "/autograder), y escribe AUTOGRADER_ROOT/results/results.json.",
        "asignarprev-grade gradescope"};
    speakSpanish(app);
    JudgingTexts texts;
    addJudgingOptions(app, line, texts);
    // No argument is required here, so the text for a missing one is empty.
    line.help = parse(app, args, "");
    if (line.help.empty()) applyJudgingOptions(texts, line);
    return line;
}

CommandLine parseCommandLine(const std::vector<std::string> &args, const GradeOptions &defaults) {
    if (!args.empty() && args[0] == "merge") return parseMerge({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "similitud") return parseSimilarity({args.begin() + 1, args.end()}, defaults);
    if (!args.empty() && args[0] == "gradescope") return parseGradescope({args.begin() + 1, args.end()}, defaults);
    if (args.size() == 1 && args[0] == "--id") {
        CommandLine line;
        line.identity = true;
        line.options = defaults;
        return line;
    }
    CommandLine line;
    line.options = defaults;
    CLI::App app{
        "Califica cada entrega de CARPETA con el juez, aislada y en paralelo, y escribe los "
        "informes pedidos.",
        "asignarprev-grade"};
    app.footer(
        "Para unir los informes JSON de las partes (--shard):\n"
        "  asignarprev-grade merge INFORME.json ... [--json|--csv|--junit|--html ARCHIVO]\n"
        "  (asignarprev-grade merge --help lo explica)\n"
        "Para comparar las entregas de una carpeta, o de informes, sin calificar:\n"
        "  asignarprev-grade similitud CARPETA|INFORME.json ... [--json|--html ARCHIVO]");
    speakSpanish(app);
    std::string shard;
    JudgingTexts texts;
    app.add_option("CARPETA", line.options.dir, "Carpeta de entregas, o el zip de entregas de la plataforma")
        ->type_name("")
        ->required();
    addJudgingOptions(app, line, texts);
    addReportOptions(app, line.files);
    CLI::Option *shardGiven =
        option(app, "--shard", shard, "I/N", "Califica solo la parte I de N, la misma en toda máquina");
    option(app, "--cache", line.options.cacheDir, "CARPETA",
           "Carpeta de los resultados guardados (\"\": no guarda nada)");
    option(app, "--registro", line.options.stepLog, "ARCHIVO",
           "Registro CSV de cada paso: paso, entrega, inicio, fin y ranura");
    app.add_flag("--de-nuevo", line.options.fresh, "Califica todo de nuevo, sin los resultados guardados")
        ->group("Opciones");
    app.add_flag("--similitud", line.similarity.asked,
                 "Compara además las entregas entre sí, para los informes (no decide ninguna nota)")
        ->group("Similitud");
    std::string threshold;
    CLI::Option *thresholdGiven = addSimilarityOptions(app, "similitud-", line, threshold);
    app.add_flag("--solo-comprobar", line.checkOnly,
                 "Solo comprueba los argumentos, la carpeta y los informes (y crea sus carpetas), sin calificar")
        ->group("Opciones");
    line.help = parse(app, args, "Falta la carpeta de entregas; vea asignarprev-grade --help");
    if (!line.help.empty()) return line;
    if (line.options.dir.empty()) throw UsageError("La carpeta de entregas no puede ser un texto vacío");
    applyJudgingOptions(texts, line);
    applySimilarityThreshold(thresholdGiven, "--similitud-umbral", threshold, line);
    if (shardGiven->count() > 0) {
        char slash = 0, rest = 0;
        GradeOptions &o = line.options;
        if (std::sscanf(shard.c_str(), "%d%c%d%c", &o.shardIndex, &slash, &o.shardCount, &rest) != 3 || slash != '/' ||
            o.shardCount < 1 || o.shardIndex < 1 || o.shardIndex > o.shardCount) {
            throw UsageError("--shard debe ser I/N, con 1 <= I <= N: " + shard);
        }
    }
    return line;
}

}  // namespace grading
