#include "app/progress.h"

#include "platform/terminal/key_words.h"

namespace sonapick {

bool ProgressSpinner::frame_due(Clock::time_point now) {
  // A clock that went back counts as a frame passed.
  if (last_frame_ && now >= *last_frame_ && now - *last_frame_ < kFrame) return false;
  last_frame_ = now;
  return true;
}

void ProgressSpinner::step(Clock::time_point now) {
  // Every step goes into the console; the terminal sees one a frame.
  console_.putch(glyph_);
  console_.putch('\b');
  if (frame_due(now)) console_.screen().synccursor();
  switch (glyph_) {
    case '/':
      glyph_ = '-';
      break;
    case '-':
      glyph_ = '\\';
      break;
    case '\\':
      glyph_ = '|';
      break;
    default:
      glyph_ = '/';
      break;
  }
}

// Takes the waiting keys: false when one of them is Esc. Input that never
// ends (a pasted flood, a file of zeros) is taken a bounded part at a time.
bool PassProgressOnConsole::no_esc_waiting() {
  constexpr int kMostKeys = 64;
  for (int taken = 0; taken < kMostKeys; ++taken) {
    const uint16_t key = console_.screen().pollkey();
    if (key == 0) break;
    if (key == keys::kEsc) return false;
  }
  return true;
}

bool PassProgressOnConsole::ask(Clock::time_point now) {
  if (asked_ && now >= *asked_ && now - *asked_ < kEvery) return true;
  asked_ = now;
  return no_esc_waiting();
}

bool PassProgressOnConsole::before_file(Clock::time_point now) {
  if (!ask(now)) return false;
  spinner_.step(now);
  return true;
}

bool PassProgressOnConsole::while_reading(Clock::time_point now) {
  return ask(now);
}

bool PassProgressOnConsole::at_end() {
  asked_.reset();
  return no_esc_waiting();
}

PassResult read_file_information_on_console(Console& console, ProgressSpinner& spinner,
                                            Catalogue& catalogue,
                                            const std::vector<std::string>& dirs, FileSystem& fs) {
  using Clock = PassProgressOnConsole::Clock;
  PassProgressOnConsole progress(console, spinner);
  const PassResult result = ReadFileInformation(
      catalogue, dirs, fs, [&progress] { return progress.before_file(Clock::now()); },
      [&progress] { return progress.while_reading(Clock::now()); });
  if (result == PassResult::Completed && !progress.at_end()) return PassResult::Stopped;
  return result;
}

}  // namespace sonapick
