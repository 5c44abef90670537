// A grading's step log (--registro): one row for every child it ran, which
// step of which submission, from when to when and on which slot, so that
// where a grading's time went is read from it rather than sampled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace grading {

/*
 * One child of a grading. startMs <= endMs, both since the grading's first
 * child could start; slot is the lowest slot free when it started (a
 * round's own run at -j 1 takes one beyond the one slot).
 */
struct StepRow {
    std::string step;        // stepName of its step, or "own_run" beside a round
    std::string submission;  // its submission's name, "" for the project's own steps
    int64_t startMs, endMs;
    int slot;
};

// Returns rows as CSV: the header step,submission,start_ms,end_ms,slot,
// then a line each, every text a field of its own.
std::string stepLogCsv(const std::vector<StepRow> &rows);

/*
 * The numbers of a grading's slots: a child takes the lowest that no
 * running child holds, and gives it back as it ends.
 */
class SlotNumbers {
  public:
    // Returns the lowest free number, now taken.
    int take();

    // Frees slot, taken before.
    void give(int slot);

  private:
    std::vector<bool> taken_;
};

}  // namespace grading
