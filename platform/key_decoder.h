// Terminal input to PC keyboard BIOS key words (scan code high, character
// low, US layout), so that key tables written for the BIOS work unchanged.
//
// Input is a byte stream: plain bytes for printable keys and Ctrl-letters,
// UTF-8 for other characters, and escape sequences for the rest: ESC x for
// Alt-x, CSI (ESC [) params final, SS3 (ESC O) final. A terminal whose Meta
// key sets the eighth bit sends Alt-letter as the letter + 80h: such a byte
// is taken as Alt-letter when it does not start well-formed UTF-8. A lone ESC is the Esc key only
// once the input has gone quiet, so the caller reports quiet with timeout() whenever pending()
// holds and no byte came for a short while. The decoder owns no clock and no
// descriptor. A sequence with no PC equivalent is dropped, and every state
// ends at the next timeout, so nothing is ever left waiting.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/key_words.h"

namespace sonapick {

// The US-layout scan code of printable ASCII c (20h-7Eh), else 0.
uint8_t scan_code_of(uint8_t c);

class KeyDecoder {
 public:
  // Maps a Unicode character typed by the user to its code page 437 byte, or
  // 0 when it has none. Without one, non-ASCII input is dropped.
  using CharMapper = uint8_t (*)(char32_t);
  explicit KeyDecoder(CharMapper map_char = nullptr) : map_char_(map_char) {}

  // One input byte.
  void feed(uint8_t byte);
  // The input has been quiet for the escape wait: completes a lone ESC (the
  // Esc key), ESC O / ESC [ (Alt-O, Alt-[) or a lone Meta-letter byte, drops
  // any other partial input.
  void timeout();
  // Input is half-way through a sequence: the caller should call timeout()
  // after the escape wait unless more bytes come.
  bool pending() const { return state_ != State::ground; }

  bool has_key() const { return !keys_.empty(); }
  // The oldest decoded key word (has_key() must hold).
  uint16_t take_key();
  void clear();

  // While on, CSI row ; col R is taken as a cursor position report (1-based)
  // instead of a key.
  void expect_cursor_report(bool on) { expect_report_ = on; }
  bool has_cursor_report() const { return report_row_ > 0; }
  int report_row() const { return report_row_; }
  int report_col() const { return report_col_; }
  void forget_cursor_report() { report_row_ = report_col_ = 0; }

 private:
  enum class State { ground, escape, csi, csi_skip, linux_fkey, ss3, utf8 };
  static constexpr int kMaxParams = 4;

  void ground(uint8_t byte);
  void escape(uint8_t byte);
  void csi(uint8_t byte);
  void ss3(uint8_t byte);
  void utf8(uint8_t byte);
  void finish_csi(uint8_t final_byte);
  void emit(uint16_t key);
  // An xterm modifier parameter with Alt added when the sequence came after
  // an extra ESC.
  int with_alt(int modifier) const;

  CharMapper map_char_;
  State state_ = State::ground;
  std::deque<uint16_t> keys_;
  int params_[kMaxParams] = {};
  int param_count_ = 0;
  bool csi_empty_ = true;
  bool csi_private_ = false;
  int ss3_modifier_ = 0;
  char32_t utf8_cp_ = 0;
  int utf8_left_ = 0;
  int utf8_length_ = 0;
  uint8_t utf8_lead_ = 0;
  bool esc_waiting_ = false;  // an ESC came before the ESC being read
  bool alt_ = false;          // the sequence being read came after ESC ESC
  bool expect_report_ = false;
  int report_row_ = 0;
  int report_col_ = 0;
};

}  // namespace sonapick
