// Keeps a wrong solution from hanging or crashing the extended checks
// without a word: while a tree is being linked, a time limit and the fatal
// signals end the run with one line that names the tree.
#pragma once

namespace extra {

// Installs the handlers of the fatal signals and of the time limit.
void installGuard();

// Starts the time limit of seconds for linking the tree described; the text
// stays valid until endLinking.
void beginLinking(const char *description, unsigned seconds);

// Stops the time limit.
void endLinking();

}  // namespace extra
