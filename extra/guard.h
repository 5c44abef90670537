// Keeps a wrong solution from hanging or crashing the extended checks
// without a word: while a tree is being linked, a time limit and the fatal
// signals end the run with one line that names the tree. A fatal signal
// still ends the run by that signal, so that whoever watches it from outside
// sees the crash as a crash.
#pragma once

#include <cstdint>

namespace extra {

// Installs the handlers of the fatal signals and of the time limit; called
// near the top of the main thread's stack, whose extent it takes as the
// stack's base.
void installGuard();

// Starts the time limit of seconds (0: none) for linking the tree
// described, of levels levels; the text stays valid until endLinking.
void beginLinking(const char *description, int32_t levels, unsigned seconds);

// Stops the time limit.
void endLinking();

}  // namespace extra
