// The control-code interpreter: a byte-at-a-time state machine over the
// screen driver for a subset of AVATAR level 0+ (^V commands, ^Y repeat) and
// ANSI escape sequences (ESC [ params final), plus console controls of its
// own (LF as a new line, FF as a clear screen, SO/SI to save and restore the
// colour). A sequence may be split across any number of calls.
//
// Parameters that reach past the screen edge never write outside it:
//   ^V ^H, ESC [ H/f, ESC [ u   an off-screen target leaves the cursor;
//   ^V ^J, ^V ^K                the block and its destination are clipped;
//   ^V ^L, ^V ^M                the area is clipped at the right and bottom
//                               edges (rows no longer wrap onto the next);
//   ESC [ A..D, P               the moves stop at the edges.
// A repeat pattern may hold repeats of its own, kMaxRepeatDepth patterns
// deep; one deeper is consumed without output. All that one outermost
// pattern prints (its copies, those of the patterns inside it, and the
// repeated characters) is at most kRepeatBudget bytes: a pattern can
// otherwise rebuild itself and recurse without end, or print for hours.
#pragma once

#include <cstdint>

#include "console/screen.h"

namespace sonapick {

class TermEmulator {
 public:
  static constexpr int kCsiCapacity = 40;
  static constexpr int kPatternCapacity = 24;
  static constexpr int kMaxRepeatDepth = 4;
  static constexpr int kRepeatBudget = 8192;

  explicit TermEmulator(Screen& screen) : screen_(screen) {}

  // Back to the program-start state: Idle, SavedAttr 0, SavedCursor (1, 1).
  void reset();
  // One byte through the current state.
  void put(uint8_t c);
  // The bytes of s up to its NUL, then the hardware cursor follows: what cputs
  // does, used here by the repeat pattern.
  void print(const char* s);

  // Both on at start; with one off, its introducer bytes are plain glyphs.
  void set_avatar(bool on) { avatar_on_ = on; }
  void set_ansi(bool on) { ansi_on_ = on; }
  bool idle() const { return state_ == State::Idle; }

 private:
  enum class State : uint8_t {
    Idle,
    Escape,
    CsiParams,
    AvtCommand,
    AvtAttr,
    AvtAttrQuoted,
    AvtRow,
    AvtCol,
    ClearAttr,
    ClearLines,
    ClearCols,
    FillAttr,
    FillChar,
    FillLines,
    FillCols,
    ScrollUp1,
    ScrollUp2,
    ScrollUp3,
    ScrollUp4,
    ScrollUp5,
    ScrollDown1,
    ScrollDown2,
    ScrollDown3,
    ScrollDown4,
    ScrollDown5,
    PatternLength,
    PatternBytes,
    RepeatChar,
    RepeatCount,
  };

  void idle_byte(uint8_t c);
  void avatar_command(uint8_t c);
  void csi_byte(uint8_t c);
  void run_csi(char final);
  void select_rendition(const char* text);
  void fill_area(uint8_t attr, uint8_t ch, int lines, int columns);
  void repeat_pattern(int count);
  void end_command(bool ends_insert);

  Screen& screen_;
  State state_ = State::Idle;
  bool avatar_on_ = true;
  bool ansi_on_ = true;
  uint8_t saved_attr_ = 0;  // SavedAttr
  int saved_x_ = 1;         // SavedCursor
  int saved_y_ = 1;
  char csi_[kCsiCapacity + 1] = {};  // CsiBuffer
  int csi_length_ = 0;
  char pattern_[kPatternCapacity + 1] = {};  // PatternBuffer
  int pattern_wanted_ = 0;
  int pattern_length_ = 0;
  uint8_t params_[5] = {};
  int repeat_depth_ = 0;
  int repeat_budget_ = 0;  // bytes the outermost pattern may still print
};

}  // namespace sonapick
