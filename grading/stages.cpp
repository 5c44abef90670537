#include "grading/stages.h"

#include <stdexcept>
#include <string>

namespace grading {
namespace {

// Returns whether the table holds each move once, every stage but kFinished
// (the last value) has a way on and kFinished none, and every stage but
// kElsewhere a way in.
constexpr bool tableIsWhole() {
    size_t rows = std::size(kTransitions);
    for (size_t a = 0; a < rows; ++a) {
        for (size_t b = a + 1; b < rows; ++b) {
            if (kTransitions[a].from == kTransitions[b].from && kTransitions[a].to == kTransitions[b].to) return false;
        }
    }
    for (int value = 0; value <= static_cast<int>(Stage::kFinished); ++value) {
        Stage stage = static_cast<Stage>(value);
        bool left = false, reached = false;
        for (const Transition &row : kTransitions) {
            left = left || row.from == stage;
            reached = reached || row.to == stage;
        }
        if (left != (stage != Stage::kFinished) || reached != (stage != Stage::kElsewhere)) return false;
    }
    return true;
}
static_assert(tableIsWhole(), "each move once, every stage reached and left but the first and the last");

}  // namespace

const char *stageName(Stage stage) {
    switch (stage) {
        case Stage::kElsewhere:
            return "kElsewhere";
        case Stage::kCompiling:
            return "kCompiling";
        case Stage::kListing:
            return "kListing";
        case Stage::kAwaitingOwnProbe:
            return "kAwaitingOwnProbe";
        case Stage::kProbing:
            return "kProbing";
        case Stage::kChecking:
            return "kChecking";
        case Stage::kFirstRun:
            return "kFirstRun";
        case Stage::kAwaitingChecks:
            return "kAwaitingChecks";
        case Stage::kFirstRound:
            return "kFirstRound";
        case Stage::kRounds:
            return "kRounds";
        case Stage::kRoundsDecided:
            return "kRoundsDecided";
        case Stage::kJudged:
            return "kJudged";
        case Stage::kAwaitingExtras:
            return "kAwaitingExtras";
        case Stage::kFinished:
            return "kFinished";
    }
    return "?";
}

int transitionRow(Stage from, Stage to) {
    for (size_t row = 0; row < std::size(kTransitions); ++row) {
        if (kTransitions[row].from == from && kTransitions[row].to == to) return static_cast<int>(row);
    }
    return -1;
}

void Stages::moveTo(size_t i, Stage to) {
    int row = transitionRow(stages_[i], to);
    if (row < 0) {
        throw std::logic_error(std::string("error interno: una entrega iba de ") + stageName(stages_[i]) + " a " +
                               stageName(to) + ", paso que kTransitions no tiene");
    }
    ++taken_[static_cast<size_t>(row)];
    stages_[i] = to;
}

}  // namespace grading
