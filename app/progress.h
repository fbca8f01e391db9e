// The start-up log's progress: the spinner that the directory scan and the
// identification pass share, and Esc, which stops the pass.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "identify/identify.h"
#include "platform/files/file_system.h"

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

  // Before each file: false when the user pressed Esc, otherwise one
  // spinner step and true.
  bool before_file(Clock::time_point now);
  // Before each read of a file after its header: false when Esc.
  bool while_reading(Clock::time_point now);
  // After the last file: false when Esc was typed since the last time.
  bool at_end();

 private:
  bool ask(Clock::time_point now);
  std::optional<Clock::time_point> asked_;
};

// The identification pass as the program runs it, with this progress; an
// Esc typed after the last file was asked for stops it too.
PassResult ReadFileInformationOnConsole(Catalogue& catalogue, const std::vector<std::string>& dirs,
                                        FileSystem& fs);

}  // namespace sonapick
