// The start-up log's progress: the spinner that the directory scan and the
// identification pass share, and Esc, which stops the pass.
#pragma once

#include <chrono>
#include <optional>

namespace sonapick {

// The spinner: its character and a backspace. Its state persists from the
// scan into the pass and from one pass into the next.
extern char ProgressSpinner[3];

// Prints the spinner (its character and a backspace) and advances it:
// / - \ | and back to /.
void PrintProgressSpinner();

// The spinner steps once a file, thousands of times a second: the terminal
// is sent the console's state at most once a frame, which the eye cannot
// tell from every step and which spares a write (or, without a terminal, a
// copy of the screen) a file.
using SpinnerClock = std::chrono::steady_clock;
constexpr SpinnerClock::duration kSpinnerFrame = std::chrono::milliseconds(16);
// True, once a frame, when the terminal is to be brought up to date.
bool SpinnerFrameDue(SpinnerClock::time_point now);

// The identification pass's progress on the console, before each file:
// false when the user pressed Esc (any other waiting key is dropped),
// otherwise one spinner step and true.
bool PassProgressOnConsole();

// Esc while a file is being read: false once the user pressed it (any other
// waiting key is dropped). It is called before every read of the pass, so
// the keyboard is asked only when kEvery has passed since it last was: a
// stop is still seen within a tenth of a second.
class EscCheck {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kEvery = std::chrono::milliseconds(20);

  bool operator()(Clock::time_point now);

 private:
  std::optional<Clock::time_point> asked_;
};

}  // namespace sonapick
