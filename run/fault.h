// The tool's own faults, told apart from a submission's: the kit, the
// sandbox, the disk, the machine. Each is thrown where it happens, as one
// line in Spanish, and reported once by the command that met it; what a
// submission does is a verdict, never a Fault.
#pragma once

#include <stdexcept>

namespace run {

// A fault of the tool itself; what() is its one line.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace run
