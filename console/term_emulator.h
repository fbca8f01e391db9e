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
    Escape,      // after ESC
    CsiParams,   // after ESC [: parameter text up to a final letter
    AvtCommand,  // after ^V: the command byte
    Parameters,  // the parameter bytes of an AVATAR command or of ^Y
  };

  // An AVATAR command, or the ^Y repeat: its code, the parameter bytes that
  // follow it and what it does when the last one has come.
  struct AvatarCommand {
    uint8_t code;
    uint8_t parameters;
    uint8_t flags;
    void (TermEmulator::*run)(const uint8_t* p);
  };
  // Insert mode ends before the command runs.
  static constexpr uint8_t kEndsInsert = 1;
  // A first parameter of 10h (^P) quotes the byte after it, which stands in
  // its place.
  static constexpr uint8_t kQuoted = 2;
  // The first parameter is the length of a pattern (at most
  // kPatternCapacity bytes) that comes after it, before the others.
  static constexpr uint8_t kPattern = 4;
  static const AvatarCommand kAvatarCommands[];
  static const AvatarCommand kRepeatCharacter;

  // An ANSI control sequence: its final letter, the number it takes when the
  // parameter text is empty, and what it does with the number (the text's
  // first) and the whole text.
  struct CsiCommand {
    char final;
    int default_number;
    void (TermEmulator::*run)(int n, const char* text);
  };
  static const CsiCommand kCsiCommands[];

  void idle_byte(uint8_t c);
  void start_command(const AvatarCommand* command);
  void parameter_byte(uint8_t c);
  void csi_byte(uint8_t c);
  void run_csi(char final);
  void show_csi();

  // The AVATAR commands.
  void set_attribute(const uint8_t* p);
  void set_blink(const uint8_t* p);
  void cursor_up(const uint8_t* p);
  void cursor_down(const uint8_t* p);
  void cursor_left(const uint8_t* p);
  void cursor_right(const uint8_t* p);
  void clear_to_end(const uint8_t* p);
  void go_to(const uint8_t* p);
  void insert_on(const uint8_t* p);
  void scroll_up(const uint8_t* p);
  void scroll_down(const uint8_t* p);
  void clear_area(const uint8_t* p);
  void fill_area(const uint8_t* p);
  void delete_character(const uint8_t* p);
  void repeat_pattern(const uint8_t* p);
  void repeat_character(const uint8_t* p);
  void fill(uint8_t attr, uint8_t ch, int lines, int columns);

  // The ANSI commands.
  void move_by(int dx, int dy);
  void csi_up(int n, const char* text);
  void csi_down(int n, const char* text);
  void csi_right(int n, const char* text);
  void csi_left(int n, const char* text);
  void csi_position(int n, const char* text);
  void csi_erase_display(int n, const char* text);
  void csi_erase_line(int n, const char* text);
  void csi_delete(int n, const char* text);
  void csi_rendition(int n, const char* text);
  void csi_save(int n, const char* text);
  void csi_restore(int n, const char* text);
  void csi_report(int n, const char* text);

  Screen& screen_;
  State state_ = State::Idle;
  bool avatar_on_ = true;
  bool ansi_on_ = true;
  uint8_t saved_attr_ = 0;  // SavedAttr
  int saved_x_ = 1;         // SavedCursor
  int saved_y_ = 1;
  char csi_[kCsiCapacity + 1] = {};  // CsiBuffer
  int csi_length_ = 0;
  // The AVATAR command being read and its parameter bytes so far; a repeat
  // pattern is kept among them (PatternBuffer).
  const AvatarCommand* command_ = nullptr;
  uint8_t params_[kPatternCapacity + 2] = {};
  int params_length_ = 0;
  int params_wanted_ = 0;
  bool quoted_ = false;
  int repeat_depth_ = 0;
  int repeat_budget_ = 0;  // bytes the outermost pattern may still print
};

}  // namespace sonapick
