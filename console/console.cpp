// The console value: its printing, and its cursor left in place at exit.
#include "console/console.h"

#include <cstdlib>

namespace sonapick {
namespace {

// The console whose cursor the program's end leaves in place, if any.
Console* exit_console = nullptr;

// std::atexit handlers take no argument, so the console is found through exit_console; null means
// it was destroyed earlier and nothing is done.
void screendone_at_exit() {
  if (exit_console) exit_console->screen().screendone();
}

}  // namespace

// screen_ is declared before interpreter_, so it already exists when the interpreter is given it.
Console::Console(ScreenDevice* device) : interpreter_(screen_) {
  screen_.attach(device);
}

// Without this the exit handler would follow a pointer to a destroyed console. Another console's
// registration stays.
Console::~Console() {
  if (exit_console == this) exit_console = nullptr;
}

// Initialisation must come before the interpreter works on the screen. The tap takes the byte as
// handed in, so it holds the control codes too.
void Console::putch(int c) {
  if (screen_.needs_init()) screen_.consoleinit();
  if (tap_) tap_->push_back(static_cast<char>(c));
  interpreter_.put(static_cast<uint8_t>(c));
}

int Console::cputs(const char* s) {
  // A null s prints nothing but still syncs the cursor, as an empty string does.
  if (s) {
    while (*s) putch(static_cast<uint8_t>(*s++));
  }
  screen_.synccursor();
  return 0;
}

void Console::leave_cursor_at_exit() {
  // Shared by all consoles, so the handler is registered once per process; a later call only
  // replaces exit_console, and the last caller wins.
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(screendone_at_exit);
  }
  exit_console = this;
}

}  // namespace sonapick
