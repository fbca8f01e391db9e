// Terminal input to PC keyboard BIOS key words (scan code high, character
// low, US layout), so that key tables written for the BIOS work unchanged.
//
// Input is a byte stream: plain bytes for printable keys and Ctrl-letters,
// characters of the locale's character set for the rest of the text, and
// escape sequences for the other keys: ESC x for Alt-x, CSI (ESC [) params
// final, SS3 (ESC O) final. The sequences of the xterm, VT220, rxvt and
// Linux console families are known here; those of the terminal's own
// description (terminfo) are added with add_sequence and come first.
//
// In a UTF-8 locale bytes 80h-FFh are UTF-8 only. In a single-byte locale
// each is the character the locale gives it; one that is no character there
// comes from a terminal whose Meta key sets the eighth bit (Alt-letter as the
// letter + 80h). A lone ESC is the Esc key only once the input has gone
// quiet, so the caller reports quiet with timeout() whenever pending() holds
// and no byte came for a short while. The decoder owns no clock and no
// descriptor. A sequence with no PC equivalent is dropped, every state ends
// at the next timeout, and at most kMaxKeys keys wait (later ones are
// dropped), so nothing is ever left waiting and nothing grows without end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key_words.h"

namespace sonapick {

// The US-layout scan code of printable ASCII c (20h-7Eh), else 0.
uint8_t scan_code_of(uint8_t c);

// The keys that terminal descriptions name, in the order of the decoder's
// table of key words.
enum class NamedKey : uint8_t {
  up,
  down,
  right,
  left,
  home,
  end,
  pg_up,
  pg_dn,
  ins,
  del,
  f1,
  f12 = f1 + 11,
  keypad_enter,
};

class KeyDecoder {
 public:
  // More than one read of the terminal can hold (a read takes at most 256
  // bytes, and the next read waits until the keys are taken): keys typed or
  // pasted faster than they are handled are never lost.
  static constexpr size_t kMaxKeys = 1024;
  static constexpr size_t kMaxSequence = 16;

  // Maps a Unicode character typed by the user to its code page 437 byte, or
  // 0 when it has none. Without one, non-ASCII input is dropped.
  using CharMapper = uint8_t (*)(char32_t);
  explicit KeyDecoder(CharMapper map_char = nullptr) : map_char_(map_char) {}

  // Bytes 80h-FFh are UTF-8 (the default).
  void set_utf8();
  // Bytes 80h-FFh are the characters chars[byte - 80h] of a single-byte
  // character set; 0 marks a byte that is no character there.
  void set_single_byte(const std::array<char32_t, 128>& chars);
  // The terminal sends sequence (ESC and at least one more byte) for key
  // under an xterm modifier parameter (1 none, 2 Shift, 3 Alt, 5 Ctrl).
  // Sequences longer than kMaxSequence or not starting with ESC are ignored.
  void add_sequence(std::string_view sequence, NamedKey key, int modifier = 1);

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
  size_t queued() const { return keys_.size(); }
  // The oldest decoded key word (has_key() must hold).
  uint16_t take_key();
  void clear();

  // While on, CSI row ; col R is taken as a cursor position report (1-based)
  // instead of a key. A report asked for comes some time, maybe after the
  // wait for it was given up: until then the next one is dropped, not taken
  // for a key (CSI 1 ; 2 R is also Shift-F3). A report that nobody waits for
  // is never a key either, unless it has that shape.
  void expect_cursor_report(bool on) {
    expect_report_ = on;
    if (on) report_owed_ = true;
  }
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
  bool match_sequence();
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
  bool esc_waiting_ = false;  // an ESC came before the ESC being read
  bool alt_ = false;          // the sequence being read came after ESC ESC
  bool expect_report_ = false;
  bool report_owed_ = false;
  bool utf8_mode_ = true;
  std::array<char32_t, 128> single_byte_{};
  struct Sequence {
    std::string bytes;
    NamedKey key;
    int modifier;
  };
  std::vector<Sequence> sequences_;
  std::array<uint8_t, kMaxSequence> seq_{};  // the sequence being read, from its ESC
  size_t seq_length_ = 0;
  int report_row_ = 0;
  int report_col_ = 0;
};

}  // namespace sonapick
