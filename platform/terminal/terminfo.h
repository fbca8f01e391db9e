// The terminfo entry of a terminal type, read through ncurses, as the strings
// the terminal device sends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/painter.h"

namespace sonapick {

// A key string of the entry (kcuu1, kf1, kent, kHOM, kUP5...).
struct TerminfoKey {
  std::string cap;
  std::string sequence;
  NamedKey key;
  int modifier;  // xterm's: 1 none, 2 Shift, 3 Alt, 5 Ctrl
};

struct TerminfoEntry {
  TerminalCaps caps;
  std::string enter_full_screen;  // smcup
  std::string leave_full_screen;  // rmcup
  std::string keypad_on;          // smkx
  std::string keypad_off;         // rmkx
  std::string show_cursor;        // cnorm
  std::string bell;
  std::string alternate_chars;  // acsc, when smacs and rmacs exist
  std::vector<TerminfoKey> keys;
  int cols = 0;  // from the entry, 0 when absent
  int rows = 0;
};

// A capability string without its terminfo padding ($<5>, $<2*/>): the
// delays are for hardware terminals at low line speeds, which the strings
// reach here only through emulators and fast lines that need none. A "$<"
// that is no well-formed delay stays as it is.
std::string without_padding(std::string_view text);

// Reads the entry of term (fd: the terminal, for its size); false when the
// type is unknown or cannot address the cursor.
bool load_terminfo(const char* term, int fd, TerminfoEntry& entry);

}  // namespace sonapick
