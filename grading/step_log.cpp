#include "grading/step_log.h"

#include <algorithm>

#include "reports/text.h"

namespace grading {

std::string stepLogCsv(const std::vector<StepRow> &rows) {
    std::string csv = "step,submission,start_ms,end_ms,slot\n";
    for (const StepRow &row : rows) {
        csv += reports::csvField(row.step) + "," + reports::csvField(row.submission) + "," +
               std::to_string(row.startMs) + "," + std::to_string(row.endMs) + "," + std::to_string(row.slot) + "\n";
    }
    return csv;
}

int SlotNumbers::take() {
    auto free = std::find(taken_.begin(), taken_.end(), false);
    int slot = static_cast<int>(free - taken_.begin());
    if (free == taken_.end()) {
        taken_.push_back(true);
    } else {
        *free = true;
    }
    return slot;
}

void SlotNumbers::give(int slot) {
    if (slot >= 0 && static_cast<size_t>(slot) < taken_.size()) taken_[static_cast<size_t>(slot)] = false;
}

}  // namespace grading
