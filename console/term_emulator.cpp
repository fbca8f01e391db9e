/*
 * Turns a byte stream into calls on the screen driver. Each byte enters at put(), which dispatches
 * on state_: an idle byte acts at once, is shown as a glyph, or opens a sequence. AVATAR commands
 * gather their bytes in params_ and ANSI sequences their text in csi_; when complete, either is
 * looked up in a table and run through a member pointer. state_ returns to Idle before the command
 * runs, because a repeat pattern sends its copies back through print() and put(), sharing one
 * depth count and one output budget.
 */
#include "console/term_emulator.h"

#include <algorithm>
#include <cstring>

#include "console/atoi.h"

namespace sonapick {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kQuote = 0x10;  // ^P

// Plain ASCII ranges, so the locale has no say and bytes from 0x80 up count as parameter text, not
// as a final letter.
bool is_letter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A number by the rules of atoi, in 16-bit signed arithmetic as on the PC.
int read_number(const char* p) {
  // The 16-bit result wraps instead of saturating: 65537 reads as 1, so ESC [ 65537 A moves up one
  // row.
  return read_atoi(p).wrapped;
}

}  // namespace

// The commands after ^V, by their byte; any other byte is swallowed with the
// ^V. Each runs when its last parameter byte has come.
const TermEmulator::AvatarCommand TermEmulator::kAvatarCommands[] = {
    {0x01, 1, kEndsInsert | kQuoted, &TermEmulator::set_attribute},
    {0x02, 0, kEndsInsert, &TermEmulator::set_blink},
    {0x03, 0, kEndsInsert, &TermEmulator::cursor_up},
    {0x04, 0, kEndsInsert, &TermEmulator::cursor_down},
    {0x05, 0, kEndsInsert, &TermEmulator::cursor_left},
    {0x06, 0, kEndsInsert, &TermEmulator::cursor_right},
    {0x07, 0, kEndsInsert, &TermEmulator::clear_to_end},
    {0x08, 2, kEndsInsert, &TermEmulator::go_to},
    {0x09, 0, 0, &TermEmulator::insert_on},
    {0x0A, 5, kEndsInsert, &TermEmulator::scroll_up},
    {0x0B, 5, kEndsInsert, &TermEmulator::scroll_down},
    {0x0C, 3, kEndsInsert, &TermEmulator::clear_area},
    {0x0D, 4, kEndsInsert, &TermEmulator::fill_area},
    {0x0E, 0, kEndsInsert, &TermEmulator::delete_character},
    {0x19, 2, kPattern, &TermEmulator::repeat_pattern},
};

// ^Y ch k: the character k times.
const TermEmulator::AvatarCommand TermEmulator::kRepeatCharacter = {
    0x19, 2, 0, &TermEmulator::repeat_character};

// The final letters of the ANSI sequences; any other letter shows the
// sequence as it came.
const TermEmulator::CsiCommand TermEmulator::kCsiCommands[] = {
    {'A', 1, &TermEmulator::csi_up},
    {'B', 1, &TermEmulator::csi_down},
    {'C', 1, &TermEmulator::csi_right},
    {'D', 1, &TermEmulator::csi_left},
    {'H', 1, &TermEmulator::csi_position},
    {'f', 1, &TermEmulator::csi_position},
    {'J', 0, &TermEmulator::csi_erase_display},
    {'K', 0, &TermEmulator::csi_erase_line},
    {'P', 1, &TermEmulator::csi_delete},
    {'m', 0, &TermEmulator::csi_rendition},
    {'s', 0, &TermEmulator::csi_save},
    {'u', 0, &TermEmulator::csi_restore},
    {'n', 0, &TermEmulator::csi_report},
};

// Leaves the screen's own attribute, cursor and insert mode alone. Both interpreters come back on,
// so set_avatar(false) or set_ansi(false) has to follow a reset. repeat_budget_ needs no reset,
// since the outermost pattern refills it.
void TermEmulator::reset() {
  state_ = State::Idle;
  avatar_on_ = ansi_on_ = true;
  saved_attr_ = 0;
  saved_x_ = saved_y_ = 1;
  csi_length_ = 0;
  csi_[0] = 0;
  command_ = nullptr;
  params_length_ = params_wanted_ = 0;
  quoted_ = false;
  repeat_depth_ = 0;
}

// A null s prints nothing but still syncs the cursor. A sequence left open at the end of s stays
// open and takes its next byte from the following call.
void TermEmulator::print(const char* s) {
  if (s) {
    while (*s) put(static_cast<uint8_t>(*s++));
  }
  screen_.synccursor();
}

void TermEmulator::put(uint8_t c) {
  switch (state_) {
    case State::Idle:
      idle_byte(c);
      return;
    case State::Escape:
      if (c == '[') {
        state_ = State::CsiParams;
        return;
      }
      // The byte after ESC goes out raw, not through idle_byte(), so a second ESC or a ^V here
      // opens nothing.
      state_ = State::Idle;
      screen_.rawputch(kEsc);
      screen_.rawputch(c);
      return;
    case State::CsiParams:
      csi_byte(c);
      return;
    case State::AvtCommand: {
      // Idle is set first for the unknown codes; a known one moves on to Parameters in
      // start_command().
      state_ = State::Idle;
      for (const AvatarCommand& command : kAvatarCommands) {
        if (command.code == c) {
          start_command(&command);
          return;
        }
      }
      return;  // unsupported: both bytes are swallowed
    }
    case State::Parameters:
      parameter_byte(c);
      return;
  }
}

// A return means the byte was consumed; a break falls to the rawputch() at the end, which is also
// how an introducer becomes a glyph when its interpreter is off.
void TermEmulator::idle_byte(uint8_t c) {
  switch (c) {
    case 0x09: {
      int x = screen_.wherex() - 1;
      // With x counted from 0, the stops are columns 7, 15, 23 and so on, and at least two blanks
      // are written: x = 0 gives 7, x = 5 gives 2, and x = 6 gives 9, passing column 7 for 15.
      int blanks = 9 - ((x + 2) % 8);
      for (int i = 0; i < blanks; ++i) screen_.rawputch(' ');
      return;
    }
    case 0x0A:
      screen_.rawputch(0x0D);
      screen_.rawputch(0x0A);
      return;
    case 0x0C:
      screen_.clrscr(7);
      return;
    case 0x0D:
      screen_.rawputch(0x0D);
      return;
    case 0x0E:
      // There is one slot, so a second SO replaces the first colour. Bit 7 is saved too and SI
      // puts it back unmasked.
      saved_attr_ = screen_.getattr();
      return;
    case 0x0F:
      screen_.textattr(saved_attr_);
      return;
    case 0x16:
      if (!avatar_on_) break;
      state_ = State::AvtCommand;
      return;
    case 0x19:
      if (!avatar_on_) break;
      start_command(&kRepeatCharacter);
      return;
    case kEsc:
      if (!ansi_on_) break;
      state_ = State::Escape;
      csi_length_ = 0;
      csi_[0] = 0;
      return;
    default:
      break;
  }
  screen_.rawputch(c);
}

// params_wanted_ is a copy of the table's count because a pattern's length byte raises it. With no
// parameters, the dummy 0 passed on is not stored; the call just runs the command.
void TermEmulator::start_command(const AvatarCommand* command) {
  command_ = command;
  params_length_ = 0;
  params_wanted_ = command->parameters;
  quoted_ = false;
  state_ = State::Parameters;
  if (params_wanted_ == 0) parameter_byte(0);
}

void TermEmulator::parameter_byte(uint8_t c) {
  const AvatarCommand& command = *command_;
  if (params_length_ < params_wanted_) {
    // quoted_ lets one ^P act as the quote, so ^V ^A ^P ^P stores the second one and sets
    // attribute 0x10.
    if ((command.flags & kQuoted) && params_length_ == 0 && c == kQuote && !quoted_) {
      quoted_ = true;
      return;
    }
    params_[params_length_++] = c;
    // For ^V ^Y 03 a b c 02 the wanted count goes from 2 to 5. A length of 26 adds only 24, which
    // makes 26 bytes in all and exactly fills params_; the pattern's surplus bytes are then read
    // as the count and as ordinary input.
    if ((command.flags & kPattern) && params_length_ == 1)
      params_wanted_ += std::min<int>(c, kPatternCapacity);
    if (params_length_ < params_wanted_) return;
  }
  // The state is Idle before the command runs: a repeat pattern prints
  // through the interpreter again.
  state_ = State::Idle;
  // This has to come before the run: fill() writes through rawputch(), and in insert mode its
  // blanks would push the row aside instead of replacing it.
  if (command.flags & kEndsInsert) screen_.setinsert(false);
  (this->*command.run)(params_);
}

// Bit 7 is dropped, so 0x83 sets 0x03; blinking needs a ^V ^B after the colour.
void TermEmulator::set_attribute(const uint8_t* p) {
  screen_.textattr(p[0] & 0x7F);
}

void TermEmulator::set_blink(const uint8_t*) {
  screen_.textattr(screen_.getattr() | 0x80);
}

void TermEmulator::cursor_up(const uint8_t*) {
  if (screen_.wherey() > 1) screen_.gotoxy(screen_.wherex(), screen_.wherey() - 1, true);
}

void TermEmulator::cursor_down(const uint8_t*) {
  if (screen_.wherey() < screen_.rows())
    screen_.gotoxy(screen_.wherex(), screen_.wherey() + 1, true);
}

void TermEmulator::cursor_left(const uint8_t*) {
  if (screen_.wherex() > 1) screen_.gotoxy(screen_.wherex() - 1, screen_.wherey(), true);
}

void TermEmulator::cursor_right(const uint8_t*) {
  if (screen_.wherex() < screen_.cols())
    screen_.gotoxy(screen_.wherex() + 1, screen_.wherey(), true);
}

void TermEmulator::clear_to_end(const uint8_t*) {
  screen_.clreol();
}

void TermEmulator::go_to(const uint8_t* p) {
  screen_.gotoxy(p[1], p[0], true);  // row, then column
}

void TermEmulator::insert_on(const uint8_t*) {
  screen_.setinsert(true);
}

// After the distance come the block's left, top, right and bottom, counted from 0. They go on
// unclipped: 02 03 00 FF FF lifts everything from column 3 rightwards by two rows.
void TermEmulator::scroll_up(const uint8_t* p) {
  screen_.scrollup(p[0], screen_.getattr(), p[1], p[2], p[3], p[4]);
}

void TermEmulator::scroll_down(const uint8_t* p) {
  screen_.scrolldown(p[0], screen_.getattr(), p[1], p[2], p[3], p[4]);
}

void TermEmulator::clear_area(const uint8_t* p) {
  fill(p[0], ' ', p[1], p[2]);
}

void TermEmulator::fill_area(const uint8_t* p) {
  fill(p[0], p[1], p[2], p[3]);
}

void TermEmulator::delete_character(const uint8_t*) {
  screen_.delchar();
}

// lines is the height less one, so 0 still fills one row, while columns is the true width and 0
// writes nothing. The attribute stays set afterwards and the cursor returns to the origin.
void TermEmulator::fill(uint8_t attr, uint8_t ch, int lines, int columns) {
  int ox = screen_.wherex();
  int oy = screen_.wherey();
  screen_.textattr(attr & 0x7F);
  // Cut to the cells left in the row, as rawputch() would wrap onto the next: at column 5 of 6, a
  // width of 9 becomes 2.
  int width = std::min(columns, screen_.cols() - ox + 1);
  for (int i = 0; i <= lines && oy + i <= screen_.rows(); ++i) {
    screen_.gotoxy(ox, oy + i);
    for (int j = 0; j < width; ++j) screen_.rawputch(ch);
  }
  screen_.gotoxy(ox, oy, true);
}

void TermEmulator::repeat_pattern(const uint8_t* p) {
  // p[0] is still the length as received, so it needs the same limit as in parameter_byte(), or
  // the count would be read from the wrong place.
  const int stored = std::min<int>(p[0], kPatternCapacity);
  const int count = p[1 + stored];
  // The parameters are already consumed and the state is Idle, so returning here drops the whole
  // command and leaves the budget as it was.
  if (repeat_depth_ >= kMaxRepeatDepth) return;
  if (repeat_depth_ == 0) repeat_budget_ = kRepeatBudget;
  // A copy: codes inside the pattern may start a new command of their own;
  // a NUL inside it ends it early.
  char pattern[kPatternCapacity + 1];
  std::memcpy(pattern, p + 1, stored);
  pattern[stored] = 0;
  // Measured up to the first NUL, as print() stops there: "a", NUL, "b" costs 1 a copy, not 3.
  const int length = static_cast<int>(std::strlen(pattern));
  ++repeat_depth_;
  for (int i = 0; i < count && repeat_budget_ >= length; ++i) {
    // Charged before printing, because commands inside the copy spend from the same budget. Only
    // whole copies are started.
    repeat_budget_ -= length;
    print(pattern);
  }
  --repeat_depth_;
}

// The character goes out raw, so a control byte given here is not interpreted. Outside a pattern
// the count byte alone limits it, to 255.
void TermEmulator::repeat_character(const uint8_t* p) {
  int times = p[1];
  if (repeat_depth_ > 0) {  // inside a pattern: from its budget
    times = std::min(times, repeat_budget_);
    repeat_budget_ -= times;
  }
  for (int i = 0; i < times; ++i) screen_.rawputch(p[0]);
}

// The final letter takes a place in csi_ too, so the longest sequence that runs has 39 parameter
// bytes. Any byte that is not a letter is stored, control bytes included.
void TermEmulator::csi_byte(uint8_t c) {
  if (csi_length_ == kCsiCapacity) {
    // Too long: show what was stored and drop this byte.
    state_ = State::Idle;
    show_csi();
    csi_length_ = 0;
    csi_[0] = 0;
    return;
  }
  csi_[csi_length_++] = static_cast<char>(c);
  csi_[csi_length_] = 0;
  if (!is_letter(c)) return;
  state_ = State::Idle;
  // run_csi() reads csi_ and its length, so the buffer is cleared only afterwards.
  run_csi(static_cast<char>(c));
  csi_length_ = 0;
  csi_[0] = 0;
}

void TermEmulator::show_csi() {
  screen_.rawputch(kEsc);
  screen_.rawputch('[');
  screen_.rawcputs(csi_);
}

void TermEmulator::run_csi(char final) {
  for (const CsiCommand& command : kCsiCommands) {
    if (command.final != final) continue;
    // The parameter text without the final letter.
    char text[kCsiCapacity + 1];
    std::memcpy(text, csi_, csi_length_ - 1);
    text[csi_length_ - 1] = 0;
    // A length of 1 means the letter stands alone, and only then does the default apply. In ";5H"
    // the text is not empty, so the row is read as 0, not 1.
    const int n = csi_length_ == 1 ? command.default_number : read_number(text);
    (this->*command.run)(n, text);
    return;
  }
  // Unsupported: the sequence is shown as it came.
  show_csi();
}

// Clamps the target instead of refusing it: 100 up from row 3 ends on row 1. gotoxy() is skipped
// when nothing changes.
void TermEmulator::move_by(int dx, int dy) {
  const int x = screen_.wherex();
  const int y = screen_.wherey();
  const int tx = std::clamp(x + dx, 1, screen_.cols());
  const int ty = std::clamp(y + dy, 1, screen_.rows());
  if (tx != x || ty != y) screen_.gotoxy(tx, ty, true);
}

// Zero and negative numbers do nothing; without the test, -1 would move down.
void TermEmulator::csi_up(int n, const char*) {
  if (n > 0) move_by(0, -n);
}

void TermEmulator::csi_down(int n, const char*) {
  if (n > 0) move_by(0, n);
}

void TermEmulator::csi_right(int n, const char*) {
  if (n > 0) move_by(n, 0);
}

void TermEmulator::csi_left(int n, const char*) {
  if (n > 0) move_by(-n, 0);
}

void TermEmulator::csi_position(int n, const char* text) {
  // The row is the first number; the column the one after the first
  // semicolon, else 1.
  const char* semicolon = std::strchr(text, ';');
  screen_.gotoxy(semicolon ? read_number(semicolon + 1) : 1, n, true);
}

// 2 also resets the colour to 7 and homes the cursor, while 0 and 1 erase with the current colour
// and put the cursor back. clrbol() stops short of the cursor's cell.
void TermEmulator::csi_erase_display(int n, const char*) {
  if (n == 2) {
    screen_.clrscr(7);
    return;
  }
  if (n != 0 && n != 1) return;
  const int x = screen_.wherex();
  const int y = screen_.wherey();
  if (n == 0) {
    screen_.clreol();
  } else {
    screen_.clrbol();
  }
  // The cursor's own row is done already, so these are the rows below it for 0 or above it for 1.
  // On the last or first row the range is empty.
  const int first = n == 0 ? y + 1 : 1;
  const int last = n == 0 ? screen_.rows() : y - 1;
  for (int row = first; row <= last; ++row) {
    screen_.gotoxy(1, row);
    screen_.clreol();
  }
  screen_.gotoxy(x, y, true);
}

void TermEmulator::csi_erase_line(int n, const char*) {
  if (n == 0 || n == 2) screen_.clreol();
  if (n == 1 || n == 2) screen_.clrbol();
}

void TermEmulator::csi_delete(int n, const char*) {
  // After a row's width of deletions the rest of the row is blank.
  for (int i = 0; i < std::min(n, screen_.cols()); ++i) screen_.delchar();
}

void TermEmulator::csi_rendition(int, const char* text) {
  if (text[0] == 0) {
    screen_.textattr(0x07);
    return;
  }
  // Codes apply from left to right, each to the attribute the one before left: 1;31 on 0x07 gives
  // 0x0F, then 0x0C. An empty part reads as 0, so "1;" ends at 0x07.
  for (const char* p = text; p; p = std::strchr(p, ';') ? std::strchr(p, ';') + 1 : nullptr) {
    int code = read_number(p);
    uint8_t a = screen_.getattr();
    if (code == 0) {
      a = 0x07;
    } else if (code == 1) {
      a |= 0x08;
    } else if (code == 2) {
      a &= 0xF7;
    } else if (code == 4) {
      a = (a & 0xF8) | 0x01;
    } else if (code == 5) {
      a |= 0x80;
    } else if (code == 7) {
      // Swaps the two three-bit colours and keeps bits 3 and 7 in place: 0x1E becomes 0x08 | 0x60
      // | 0x01 = 0x69.
      a = (a & 0x88) | ((a & 0x07) << 4) | ((a & 0x70) >> 4);
    } else if (code == 8) {
      a = 0x00;
    } else if (code >= 30 && code <= 37) {
      a = (a & 0xF8) | pc_ansi_colour(static_cast<uint8_t>(code - 30));
    } else if (code >= 40 && code <= 47) {
      a = (a & 0x8F) | (pc_ansi_colour(static_cast<uint8_t>(code - 40)) << 4);
    }
    screen_.textattr(a);
  }
}

void TermEmulator::csi_save(int, const char*) {
  saved_x_ = screen_.wherex();
  saved_y_ = screen_.wherey();
}

void TermEmulator::csi_restore(int, const char*) {
  screen_.gotoxy(saved_x_, saved_y_, true);
}

// Sends no answer, but its table entry matters: without it run_csi() would show the sequence on
// the screen.
void TermEmulator::csi_report(int, const char*) {}

}  // namespace sonapick
