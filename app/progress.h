// The start-up log's progress: the spinner that the directory scan and the
// identification pass share, and Esc, which stops the pass.
#pragma once

namespace sonapick {

// The spinner: its character and a backspace. Its state persists from the
// scan into the pass and from one pass into the next.
extern char ProgressSpinner[3];

// Prints the spinner (its character and a backspace) and advances it:
// / - \ | and back to /.
void PrintProgressSpinner();

// The identification pass's progress on the console, before each file:
// false when the user pressed Esc (any other waiting key is dropped),
// otherwise one spinner step and true.
bool PassProgressOnConsole();

}  // namespace sonapick
