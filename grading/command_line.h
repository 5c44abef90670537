// The grader's command line: its options read, and every usage error as one
// line in Spanish (the option library's own texts are English).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "grading/grade.h"
#include "grading/similarity_pass.h"

namespace grading {

/*
 * Where the reports go; an empty path writes none. canvasColumn is the
 * assignment's column in Canvas's gradebook.
 */
struct ReportFiles {
    std::string json, csv, junit, html, moodle, canvas, feedbackDir;
    std::string canvasColumn = "asignarPrev";
    bool replaceByHand = false;  // --reemplazar-notas: a gradebook's rows entered by hand are replaced too
};

/*
 * What a command line asks for. help holds the text to print when it asked
 * for help (and nothing else is done); otherwise merge tells whether it joins
 * the reports in inputs or grades options.dir.
 */
struct CommandLine {
    std::string help;
    bool merge = false;
    bool gradescope = false;          // grade Gradescope's one submission
    bool identity = false;            // --id: print what every report must match
    bool partial = false;             // merge: --parcial, shares may be missing
    bool checkOnly = false;           // --solo-comprobar: check the usage and the reports, grade nothing
    std::string policyFile;           // --puntos, or "" for the default policy
    GradeOptions options;             // grading: the folder and its settings
    std::vector<std::string> inputs;  // merge: the shards' JSON reports; similitud: a folder or reports
    ReportFiles files;
    bool similarityOnly = false;   // similitud: the similarity pass alone
    SimilarityOptions similarity;  // grading (--similitud) and similitud
};

// Thrown for a command line that cannot be used; what() is its one line.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns what args (the arguments after the program's name) ask for, with
// the options that args leave out as in defaults; throws UsageError.
CommandLine parseCommandLine(const std::vector<std::string> &args, const GradeOptions &defaults);

}  // namespace grading
