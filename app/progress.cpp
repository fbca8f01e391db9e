#include "app/progress.h"

#include "console/console.h"
#include "platform/key_words.h"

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

bool PassProgressOnConsole() {
  if (pollkey() == keys::kEsc) return false;
  PrintProgressSpinner();
  return true;
}

bool EscCheck::operator()(Clock::time_point now) {
  if (asked_ && now - *asked_ < kEvery) return true;
  asked_ = now;
  return pollkey() != keys::kEsc;
}

}  // namespace sonapick
