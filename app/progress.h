// The start-up log's progress: the spinner that the directory scan and the
// identification pass share, and Esc, which stops the pass.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "console/console.h"
#include "identify/identify.h"
#include "platform/files/file_system.h"

namespace sonapick {

// The spinner on a console: a character and a backspace a step, / - \ | and
// back to /. One spinner serves the scan and every pass after it, so that
// each goes on where the last one left it.
//
// It steps once a file, thousands of times a second: the terminal is sent
// the console's state at most once a frame, which the eye cannot tell from
// every step and which spares a write (or, without a terminal, a copy of the
// screen) a file. The next message brings the terminal up to date.
class ProgressSpinner {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kFrame = std::chrono::milliseconds(16);

  explicit ProgressSpinner(Console& console) : console_(console) {}

  // Prints one step and advances; now is the time of the step, for a
  // caller that has read the clock already.
  void step() { step(Clock::now()); }
  void step(Clock::time_point now);
  // True, once a frame, when the terminal is to be brought up to date.
  bool frame_due(Clock::time_point now);

 private:
  Console& console_;
  char glyph_ = '/';
  std::optional<Clock::time_point> last_frame_;  // when the terminal last had a step sent
};

// The identification pass's progress on the console, and Esc, which stops
// it. The keyboard is asked before a file and before each read of one, but
// only once kEvery has passed since it was last asked: a key costs a call
// to the terminal, a file often far less. Each time every waiting key is
// taken: Esc stops the pass, other keys are dropped. So a stop is still seen
// within a tenth of a second, and at_end() takes what was typed after the
// last time, so that no key typed during the pass reaches the list screen.
class PassProgressOnConsole {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kEvery = std::chrono::milliseconds(20);

  // The keys are taken from console's keyboard.
  PassProgressOnConsole(Console& console, ProgressSpinner& spinner)
      : console_(console), spinner_(spinner) {}

  // Before each file: false when the user pressed Esc, otherwise one
  // spinner step and true.
  bool before_file(Clock::time_point now);
  // Before each read of a file after its header: false when Esc.
  bool while_reading(Clock::time_point now);
  // After the last file: false when Esc was typed since the last time.
  bool at_end();

 private:
  bool ask(Clock::time_point now);
  bool no_esc_waiting();

  Console& console_;
  ProgressSpinner& spinner_;
  std::optional<Clock::time_point> asked_;
};

// The identification pass as the program runs it, with this progress on
// console; an Esc typed after the last file was asked for stops it too.
PassResult read_file_information_on_console(Console& console, ProgressSpinner& spinner,
                                            Catalogue& catalogue,
                                            const std::vector<std::string>& dirs, FileSystem& fs);

}  // namespace sonapick
