/*
 * Turns a stream of bytes into calls on the screen driver, one byte at a time. put looks at state_
 * to decide what the byte means: plain output, the next byte of an escape sequence, or part of an
 * AVATAR command; params_, csi_ and pattern_ hold what has been collected until the last byte runs
 * the command. The state outlives a call, so a sequence may be split over several print calls. A
 * repeated pattern is fed back through print, and a shared budget bounds how much nested repeats
 * can write.
 */
#include "console/term_emulator.h"

#include <algorithm>
#include <cstring>

#include "console/file_utils.h"

namespace sonapick {
namespace {

constexpr uint8_t kEsc = 0x1B;

bool is_letter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A number by the rules of atoi, in 16-bit signed arithmetic as on the PC.
int read_number(const char* p) {
  return read_atoi(p).wrapped;
}

}  // namespace

void TermEmulator::reset() {
  state_ = State::Idle;
  avatar_on_ = ansi_on_ = true;
  saved_attr_ = 0;
  saved_x_ = saved_y_ = 1;
  csi_length_ = 0;
  csi_[0] = 0;
  pattern_[0] = 0;
  pattern_wanted_ = pattern_length_ = 0;
  repeat_depth_ = 0;
}

// The screen is synchronised once after the whole string, and also for a null one, which makes
// print(nullptr) a plain sync.
void TermEmulator::print(const char* s) {
  if (s) {
    while (*s) put(static_cast<uint8_t>(*s++));
  }
  screen_.synccursor();
}

// Insert mode lasts until a later command finishes here. The command that switches it on sets Idle
// by itself, since passing through here would switch it straight off again.
void TermEmulator::end_command(bool ends_insert) {
  if (ends_insert) screen_.setinsert(false);
  state_ = State::Idle;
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
      // The held-back ESC is drawn along with the byte after it. That byte goes to rawputch and
      // not to idle_byte, so a second ESC here starts no new sequence.
      state_ = State::Idle;
      screen_.rawputch(kEsc);
      screen_.rawputch(c);
      return;
    case State::CsiParams:
      csi_byte(c);
      return;
    case State::AvtCommand:
      avatar_command(c);
      return;
    case State::AvtAttr:
      // 0x10 is a quote: the byte after it is the attribute whatever its value, so attribute 0x10
      // itself arrives as 0x10 0x10. Bit 7 is masked off in both forms; the separate command 0x02
      // sets it.
      if (c == 0x10) {
        state_ = State::AvtAttrQuoted;
        return;
      }
      [[fallthrough]];
    case State::AvtAttrQuoted:
      screen_.textattr(c & 0x7F);
      end_command(true);
      return;
    case State::AvtRow:
      params_[0] = c;
      state_ = State::AvtCol;
      return;
    case State::AvtCol:
      screen_.gotoxy(c, params_[0], true);
      end_command(true);
      return;
    case State::ClearAttr:
    case State::FillAttr:
    case State::FillChar:
    case State::ClearLines:
    case State::FillLines:
    case State::ScrollUp1:
    case State::ScrollUp2:
    case State::ScrollUp3:
    case State::ScrollUp4:
    case State::ScrollDown1:
    case State::ScrollDown2:
    case State::ScrollDown3:
    case State::ScrollDown4: {
      // Parameter bytes before the last one: collect and move on.
      static constexpr struct {
        State state;
        int index;
      } kSlots[] = {
          {State::ClearAttr, 0},   {State::ClearLines, 1},  {State::FillAttr, 0},
          {State::FillChar, 1},    {State::FillLines, 2},   {State::ScrollUp1, 0},
          {State::ScrollUp2, 1},   {State::ScrollUp3, 2},   {State::ScrollUp4, 3},
          {State::ScrollDown1, 0}, {State::ScrollDown2, 1}, {State::ScrollDown3, 2},
          {State::ScrollDown4, 3},
      };
      for (const auto& slot : kSlots) {
        if (slot.state == state_) params_[slot.index] = c;
      }
      // Relies on the State enumerators standing in parameter order: ClearAttr, ClearLines,
      // ClearCols, or ScrollUp1 up to ScrollUp5. The last state of each run has its own case,
      // where the byte is used directly and not stored.
      state_ = static_cast<State>(static_cast<uint8_t>(state_) + 1);
      return;
    }
    case State::ClearCols:
      state_ = State::Idle;
      fill_area(params_[0], ' ', params_[1], c);
      return;
    case State::FillCols:
      state_ = State::Idle;
      fill_area(params_[0], params_[1], params_[2], c);
      return;
    case State::ScrollUp5:
      screen_.scrollup(params_[0], screen_.getattr(), params_[1], params_[2], params_[3], c);
      end_command(true);
      return;
    case State::ScrollDown5:
      screen_.scrolldown(params_[0], screen_.getattr(), params_[1], params_[2], params_[3], c);
      end_command(true);
      return;
    case State::PatternLength:
      pattern_wanted_ = std::min<int>(c, kPatternCapacity);
      pattern_length_ = 0;
      state_ = State::PatternBytes;
      return;
    case State::PatternBytes:
      if (pattern_length_ < pattern_wanted_) {
        pattern_[pattern_length_++] = static_cast<char>(c);
        return;
      }
      pattern_[pattern_length_] = 0;
      // Idle has to be set before the repeat, because the pattern comes back through put and its
      // bytes would otherwise be taken for further counts.
      state_ = State::Idle;
      repeat_pattern(c);
      return;
    case State::RepeatChar:
      params_[0] = c;
      state_ = State::RepeatCount;
      return;
    case State::RepeatCount: {
      state_ = State::Idle;
      int times = c;
      if (repeat_depth_ > 0) {  // inside a pattern: from its budget
        // With 5 left in the budget a count of 200 draws 5 and leaves 0, which also stops the
        // surrounding repeats.
        times = std::min(times, repeat_budget_);
        repeat_budget_ -= times;
      }
      for (int i = 0; i < times; ++i) screen_.rawputch(params_[0]);
      return;
    }
  }
}

void TermEmulator::idle_byte(uint8_t c) {
  switch (c) {
    case 0x09: {
      int x = screen_.wherex() - 1;
      // Two to nine blanks are written over what stands there: from column 1 seven, to column 8;
      // from column 7 nine, to column 16.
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
      state_ = State::RepeatChar;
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

void TermEmulator::avatar_command(uint8_t c) {
  int x = screen_.wherex();
  int y = screen_.wherey();
  switch (c) {
    case 0x01:
      state_ = State::AvtAttr;
      return;
    case 0x02:
      screen_.textattr(screen_.getattr() | 0x80);
      break;
    case 0x03:
      if (y > 1) screen_.gotoxy(x, y - 1, true);
      break;
    case 0x04:
      if (y < screen_.rows()) screen_.gotoxy(x, y + 1, true);
      break;
    case 0x05:
      if (x > 1) screen_.gotoxy(x - 1, y, true);
      break;
    case 0x06:
      if (x < screen_.cols()) screen_.gotoxy(x + 1, y, true);
      break;
    case 0x07:
      screen_.clreol();
      break;
    case 0x08:
      state_ = State::AvtRow;
      return;
    case 0x09:
      screen_.setinsert(true);
      state_ = State::Idle;
      return;
    case 0x0A:
      state_ = State::ScrollUp1;
      return;
    case 0x0B:
      state_ = State::ScrollDown1;
      return;
    case 0x0C:
      state_ = State::ClearAttr;
      return;
    case 0x0D:
      state_ = State::FillAttr;
      return;
    case 0x0E:
      screen_.delchar();
      break;
    case 0x19:
      state_ = State::PatternLength;
      return;
    default:
      // Unsupported: both bytes are swallowed.
      state_ = State::Idle;
      return;
  }
  end_command(true);
}

void TermEmulator::fill_area(uint8_t attr, uint8_t ch, int lines, int columns) {
  screen_.setinsert(false);
  int ox = screen_.wherex();
  int oy = screen_.wherey();
  screen_.textattr(attr & 0x7F);
  int width = std::min(columns, screen_.cols() - ox + 1);
  for (int i = 0; i <= lines && oy + i <= screen_.rows(); ++i) {
    screen_.gotoxy(ox, oy + i);
    for (int j = 0; j < width; ++j) screen_.rawputch(ch);
  }
  screen_.gotoxy(ox, oy, true);
}

void TermEmulator::repeat_pattern(int count) {
  if (repeat_depth_ >= kMaxRepeatDepth) return;
  // One budget serves the outermost repeat and those nested in it; setting it again inside would
  // multiply the output with each level.
  if (repeat_depth_ == 0) repeat_budget_ = kRepeatBudget;
  // A copy: codes inside the pattern may start a new pattern of their own.
  char pattern[kPatternCapacity + 1];
  std::memcpy(pattern, pattern_, sizeof pattern);
  const int length = static_cast<int>(std::strlen(pattern));
  ++repeat_depth_;
  // A repetition starts if the whole pattern still fits the budget: with length 10 and 35 left, a
  // count of 50 prints plain text 3 times.
  for (int i = 0; i < count && repeat_budget_ >= length; ++i) {
    repeat_budget_ -= length;
    print(pattern);
  }
  --repeat_depth_;
}

void TermEmulator::csi_byte(uint8_t c) {
  if (csi_length_ == kCsiCapacity) {
    // Too long: show what was stored and drop this byte.
    state_ = State::Idle;
    screen_.rawputch(kEsc);
    screen_.rawputch('[');
    screen_.rawcputs(csi_);
    csi_length_ = 0;
    csi_[0] = 0;
    return;
  }
  csi_[csi_length_++] = static_cast<char>(c);
  csi_[csi_length_] = 0;
  if (!is_letter(c)) return;
  state_ = State::Idle;
  run_csi(static_cast<char>(c));
  csi_length_ = 0;
  csi_[0] = 0;
}

void TermEmulator::run_csi(char final) {
  // Just the final letter arrived, so no number was given. This differs from an explicit 0: ESC[A
  // moves up one row, ESC[0A does not move.
  bool defaults = csi_length_ == 1;
  char text[kCsiCapacity + 1];
  std::memcpy(text, csi_, csi_length_ - 1);
  text[csi_length_ - 1] = 0;
  int x = screen_.wherex();
  int y = screen_.wherey();
  int cols = screen_.cols();
  int rows = screen_.rows();
  int n = read_number(text);
  auto move_to = [&](int tx, int ty) {
    if (tx != x || ty != y) screen_.gotoxy(tx, ty, true);
  };
  switch (final) {
    case 'A':
      if (defaults) n = 1;
      if (n > 0) move_to(x, std::max(1, y - n));
      return;
    case 'B':
      if (defaults) n = 1;
      if (n > 0) move_to(x, std::min(rows, y + n));
      return;
    case 'C':
      if (defaults) n = 1;
      if (n > 0) move_to(std::min(cols, x + n), y);
      return;
    case 'D':
      if (defaults) n = 1;
      if (n > 0) move_to(std::max(1, x - n), y);
      return;
    case 'H':
    case 'f': {
      if (defaults) {
        screen_.gotoxy(1, 1, true);
        return;
      }
      const char* semicolon = std::strchr(text, ';');
      // ESC[10;20H goes to row 10, column 20, and ESC[5H to row 5, column 1. Row or column 0
      // counts as off the screen and leaves the cursor in place.
      screen_.gotoxy(semicolon ? read_number(semicolon + 1) : 1, n, true);
      return;
    }
    case 'J':
      if (defaults) n = 0;
      if (n == 0 || n == 1) {
        if (n == 0) {
          screen_.clreol();
        } else {
          screen_.clrbol();
        }
        // With the cursor on row 10 of 25, 0 clears rows 11 to 25 and 1 clears rows 1 to 9; the
        // cursor's own row was handled above.
        int first = n == 0 ? y + 1 : 1;
        int last = n == 0 ? rows : y - 1;
        for (int row = first; row <= last; ++row) {
          screen_.gotoxy(1, row);
          screen_.clreol();
        }
        screen_.gotoxy(x, y, true);
      } else if (n == 2) {
        screen_.clrscr(7);
      }
      return;
    case 'K':
      if (defaults) n = 0;
      if (n == 0 || n == 2) screen_.clreol();
      if (n == 1 || n == 2) screen_.clrbol();
      return;
    case 'P':
      if (defaults) n = 1;
      // After a row's width of deletions the rest of the row is blank.
      for (int i = 0; i < std::min(n, cols); ++i) screen_.delchar();
      return;
    case 'm':
      select_rendition(defaults ? nullptr : text);
      return;
    case 's':
      saved_x_ = x;
      saved_y_ = y;
      return;
    case 'u':
      screen_.gotoxy(saved_x_, saved_y_, true);
      return;
    case 'n':
      return;
    default:
      // Unsupported: the sequence is shown as it came.
      screen_.rawputch(kEsc);
      screen_.rawputch('[');
      screen_.rawcputs(csi_);
      return;
  }
}

void TermEmulator::select_rendition(const char* text) {
  if (!text) {
    screen_.textattr(0x07);
    return;
  }
  // Codes apply from left to right, each on the result of the one before: 0;1;7 gives 0x07, 0x0F,
  // then 0x78. An empty field reads as 0, so a trailing semicolon resets the attribute.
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
      // Swaps the two colour triples and leaves the bright and blink bits where they are: 0x1E
      // becomes 0x69.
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

}  // namespace sonapick
