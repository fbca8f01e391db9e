#include "app/progress.h"

#include "console/console.h"
#include "platform/terminal/key_words.h"

namespace sonapick {

char ProgressSpinner[3] = {'/', '\b', '\0'};

namespace {
// When the terminal last had the spinner sent to it.
std::optional<SpinnerClock::time_point> last_frame;
}  // namespace

bool SpinnerFrameDue(SpinnerClock::time_point now) {
  // A clock that went back counts as a frame passed.
  if (last_frame && now >= *last_frame && now - *last_frame < kSpinnerFrame) return false;
  last_frame = now;
  return true;
}

void PrintProgressSpinner() {
  // Every step goes into the console; the terminal sees one a frame. The
  // next message brings it up to date with the last step.
  putch(ProgressSpinner[0]);
  putch(ProgressSpinner[1]);
  if (SpinnerFrameDue(SpinnerClock::now())) synccursor();
  switch (ProgressSpinner[0]) {
    case '/':
      ProgressSpinner[0] = '-';
      break;
    case '-':
      ProgressSpinner[0] = '\\';
      break;
    case '\\':
      ProgressSpinner[0] = '|';
      break;
    default:
      ProgressSpinner[0] = '/';
      break;
  }
}

namespace {
// Takes the waiting keys: false when one of them is Esc. Input that never
// ends (a pasted flood, a file of zeros) is taken a bounded part at a time.
bool NoEscWaiting() {
  constexpr int kMostKeys = 64;
  for (int taken = 0; taken < kMostKeys; ++taken) {
    const uint16_t key = pollkey();
    if (key == 0) break;
    if (key == keys::kEsc) return false;
  }
  return true;
}
}  // namespace

bool PassProgressOnConsole::ask(Clock::time_point now) {
  if (asked_ && now >= *asked_ && now - *asked_ < kEvery) return true;
  asked_ = now;
  return NoEscWaiting();
}

bool PassProgressOnConsole::before_file(Clock::time_point now) {
  if (!ask(now)) return false;
  PrintProgressSpinner();
  return true;
}

bool PassProgressOnConsole::while_reading(Clock::time_point now) {
  return ask(now);
}

bool PassProgressOnConsole::at_end() {
  asked_.reset();
  return NoEscWaiting();
}

PassResult ReadFileInformationOnConsole(Catalogue& catalogue, const std::vector<std::string>& dirs,
                                        FileSystem& fs) {
  using Clock = PassProgressOnConsole::Clock;
  PassProgressOnConsole progress;
  const PassResult result = ReadFileInformation(
      catalogue, dirs, fs, [&progress] { return progress.before_file(Clock::now()); },
      [&progress] { return progress.while_reading(Clock::now()); });
  if (result == PassResult::Completed && !progress.at_end()) return PassResult::Stopped;
  return result;
}

}  // namespace sonapick
