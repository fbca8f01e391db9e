#include "platform/terminal/key_decoder.h"

#include <array>

namespace sonapick {
namespace {

// Scan codes of printable ASCII 20h-7Eh on a US keyboard.
constexpr std::array<uint8_t, 95> kScanCodes = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

// Keys that terminals send as sequences, with their words plain and with
// Shift, Ctrl and Alt (a 0 word: no such key on the PC).
enum Named {
  kUpKey,
  kDownKey,
  kRightKey,
  kLeftKey,
  kHomeKey,
  kEndKey,
  kPgUpKey,
  kPgDnKey,
  kInsKey,
  kDelKey,
  kF1Key,
  kNamedCount = kF1Key + 12,
};
static_assert(static_cast<int>(NamedKey::f1) == kF1Key);
static_assert(static_cast<int>(NamedKey::keypad_enter) == kNamedCount);
struct Words {
  uint16_t plain, shift, ctrl, alt;
};
constexpr std::array<Words, kNamedCount> kNamedWords = {{
    {0x48E0, 0x48E0, 0x8DE0, 0x9800},  // Up
    {0x50E0, 0x50E0, 0x91E0, 0xA000},  // Down
    {0x4DE0, 0x4DE0, 0x74E0, 0x9D00},  // Right
    {0x4BE0, 0x4BE0, 0x73E0, 0x9B00},  // Left
    {0x47E0, 0x47E0, 0x77E0, 0x9700},  // Home
    {0x4FE0, 0x4FE0, 0x75E0, 0x9F00},  // End
    {0x49E0, 0x49E0, 0x84E0, 0x9900},  // PgUp
    {0x51E0, 0x51E0, 0x76E0, 0xA100},  // PgDn
    {0x52E0, 0x52E0, 0x92E0, 0xA200},  // Ins
    {0x53E0, 0x53E0, 0x93E0, 0xA300},  // Del
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900}, {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00}, {0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x4000, 0x5900, 0x6300, 0x6D00}, {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00}, {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
}};

// The word of a named key under an xterm modifier parameter (1 + Shift 1,
// Alt 2, Ctrl 4, Meta 8; 0 or 1 for none), or 0 when it has none.
uint16_t named_word(int key, int modifier) {
  if (modifier < 0 || modifier > 16) return 0;
  const int bits = modifier > 1 ? modifier - 1 : 0;
  const Words& w = kNamedWords[key];
  if (bits & (2 | 8)) return w.alt;
  if (bits & 4) return w.ctrl;
  if (bits & 1) return w.shift;
  return w.plain;
}

// Keypad Enter under an xterm modifier parameter.
uint16_t keypad_enter_word(int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  if (bits & (2 | 8)) return keys::kAltKeypadEnter;
  if (bits & 4) return keys::kCtrlKeypadEnter;
  return keys::kKeypadEnter;
}

// The key of a CSI number ~ sequence (VT and rxvt numbering), or -1.
int tilde_key(int number) {
  switch (number) {
    case 1:
    case 7:
      return kHomeKey;
    case 2:
      return kInsKey;
    case 3:
      return kDelKey;
    case 4:
    case 8:
      return kEndKey;
    case 5:
      return kPgUpKey;
    case 6:
      return kPgDnKey;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return kF1Key + number - 11;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return kF1Key + 5 + number - 17;
    case 23:
    case 24:
      return kF1Key + 10 + number - 23;
    default:
      return -1;
  }
}

// The key of a CSI or SS3 letter final, or -1.
int letter_key(uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return kUpKey;
    case 'B':
      return kDownKey;
    case 'C':
      return kRightKey;
    case 'D':
      return kLeftKey;
    case 'H':
      return kHomeKey;
    case 'F':
      return kEndKey;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kF1Key + final_byte - 'P';
    default:
      return -1;
  }
}

// Keypad keys in application mode (SS3 j .. y), as the BIOS gives them with
// Num Lock on.
uint16_t keypad_word(uint8_t final_byte) {
  constexpr std::array<uint16_t, 16> kKeypad = {
      0x372A, 0x4E2B, 0x332C, 0x4A2D, 0x532E, 0xE02F,  // j k l m n o: * + , - . /
      0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34,          // p .. t: 0 .. 4
      0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939,          // u .. y: 5 .. 9
  };
  if (final_byte >= 'j' && final_byte <= 'y') return kKeypad[final_byte - 'j'];
  return 0;
}

}  // namespace

uint8_t scan_code_of(uint8_t c) {
  return c >= 0x20 && c <= 0x7E ? kScanCodes[c - 0x20] : 0;
}

namespace {

// The Alt-letter word of a byte sent by a terminal whose Meta key sets the
// eighth bit, or 0 when the byte without that bit is no letter.
uint16_t meta_word(uint8_t byte) {
  const uint8_t c = byte & 0x7F;
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return letter ? static_cast<uint16_t>(scan_code_of(c) << 8) : 0;
}

}  // namespace

uint16_t KeyDecoder::take_key() {
  const uint16_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::clear() {
  keys_.clear();
  state_ = State::ground;
  esc_waiting_ = alt_ = false;
  report_row_ = report_col_ = 0;
}

void KeyDecoder::set_utf8() {
  utf8_mode_ = true;
}

void KeyDecoder::set_single_byte(const std::array<char32_t, 128>& chars) {
  utf8_mode_ = false;
  single_byte_ = chars;
}

void KeyDecoder::add_sequence(std::string_view sequence, NamedKey key, int modifier) {
  if (sequence.size() < 2 || sequence.size() > kMaxSequence || sequence[0] != 0x1B) return;
  for (Sequence& known : sequences_) {
    if (known.bytes == sequence) {  // the first description of a sequence counts
      return;
    }
  }
  sequences_.push_back({std::string(sequence), key, modifier});
}

// The sequence read so far is one of the terminal's own: its key is given
// and the reading ends.
bool KeyDecoder::match_sequence() {
  const std::string_view read(reinterpret_cast<const char*>(seq_.data()), seq_length_);
  for (const Sequence& known : sequences_) {
    if (known.bytes != read) continue;
    // After ESC ESC: the key with Alt.
    const bool alt = alt_ || esc_waiting_;
    int modifier = known.modifier;
    if (alt) modifier = ((modifier > 1 ? modifier - 1 : 0) | 2) + 1;
    state_ = State::ground;
    esc_waiting_ = alt_ = false;
    if (known.key == NamedKey::keypad_enter) {
      emit(keypad_enter_word(modifier));
    } else {
      emit(named_word(static_cast<int>(known.key), modifier));
    }
    return true;
  }
  return false;
}

int KeyDecoder::with_alt(int modifier) const {
  if (!alt_) return modifier;
  const int bits = modifier > 1 ? modifier - 1 : 0;
  return (bits | 2) + 1;
}

void KeyDecoder::emit(uint16_t key) {
  if (key != 0 && keys_.size() < kMaxKeys) keys_.push_back(key);
}

void KeyDecoder::feed(uint8_t byte) {
  if (!sequences_.empty() && state_ != State::ground && state_ != State::utf8) {
    if (seq_length_ < kMaxSequence) seq_[seq_length_++] = byte;
    if (match_sequence()) return;
  }
  switch (state_) {
    case State::ground:
      ground(byte);
      break;
    case State::escape:
      escape(byte);
      break;
    case State::csi:
    case State::csi_skip:
    case State::linux_fkey:
      csi(byte);
      break;
    case State::ss3:
      ss3(byte);
      break;
    case State::utf8:
      utf8(byte);
      break;
  }
}

void KeyDecoder::timeout() {
  const bool alt_o = state_ == State::ss3 && ss3_modifier_ == 0;
  const bool alt_bracket = state_ == State::csi && csi_empty_;
  if (state_ == State::escape || ((alt_o || alt_bracket) && alt_)) {
    if (esc_waiting_) emit(keys::kEsc);
    emit(keys::kEsc);
  }
  if (alt_bracket) emit(0x1A00);
  if (alt_o) emit(0x1800);
  state_ = State::ground;
  esc_waiting_ = alt_ = false;
}

void KeyDecoder::ground(uint8_t byte) {
  switch (byte) {
    case 0x00:
      emit(0x0300);
      return;  // Ctrl-@, as Ctrl-2 on the PC
    case 0x08:
    case 0x7F:
      emit(keys::kBackspace);
      return;
    case 0x09:
      emit(keys::kTab);
      return;
    case 0x0A:
      emit(keys::kCtrlEnter);
      return;
    case 0x0D:
      emit(keys::kEnter);
      return;
    case 0x1B:
      state_ = State::escape;
      seq_[0] = byte;
      seq_length_ = 1;
      return;
    case 0x1C:
      emit(0x2B1C);
      return;
    case 0x1D:
      emit(0x1B1D);
      return;
    case 0x1E:
      emit(0x071E);
      return;
    case 0x1F:
      emit(0x0C1F);
      return;
    default:
      break;
  }
  if (byte < 0x1B) {
    emit(static_cast<uint16_t>(scan_code_of('a' + byte - 1) << 8 | byte));
  } else if (byte < 0x7F) {
    emit(static_cast<uint16_t>(scan_code_of(byte) << 8 | byte));
  } else if (!utf8_mode_) {
    const char32_t c = single_byte_[byte - 0x80];
    if (c == 0) {
      emit(meta_word(byte));
    } else {
      const uint8_t b = map_char_ ? map_char_(c) : 0;
      if (b >= 0x80) emit(b);
    }
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    utf8_length_ = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    utf8_left_ = utf8_length_ - 1;
    utf8_cp_ = byte & (0x7F >> utf8_length_);
    state_ = State::utf8;
  }
  // Stray continuations and bytes that never start UTF-8 are dropped.
}

void KeyDecoder::escape(uint8_t byte) {
  state_ = State::ground;
  // ESC ESC: a key sequence that follows at once is that key with Alt (the
  // rxvt way of sending Alt); anything else makes the first ESC the Esc key.
  const bool prefixed = esc_waiting_;
  esc_waiting_ = false;
  alt_ = prefixed && (byte == '[' || byte == 'O');
  if (prefixed && !alt_) emit(keys::kEsc);
  switch (byte) {
    case 0x1B:
      esc_waiting_ = true;
      state_ = State::escape;
      seq_[0] = byte;
      seq_length_ = 1;
      return;
    case '[':
      state_ = State::csi;
      param_count_ = 0;
      params_[0] = 0;
      csi_empty_ = true;
      csi_private_ = false;
      return;
    case 'O':
      state_ = State::ss3;
      ss3_modifier_ = 0;
      return;
    case 0x0D:
      emit(keys::kAltEnter);
      return;
    case 0x08:
    case 0x7F:
      emit(0x0E00);
      return;  // Alt-Backspace
    case 0x09:
      emit(0xA500);
      return;  // Alt-Tab
    default:
      break;
  }
  if (byte >= 0x20 && byte < 0x7F) {
    const uint8_t scan = scan_code_of(byte);
    // Alt with the digit row has codes of its own (Alt-1 78h .. Alt-= 83h).
    const uint8_t alt = scan >= 0x02 && scan <= 0x0D ? scan + 0x76 : scan;
    emit(static_cast<uint16_t>(alt << 8));
    return;
  }
  // Esc followed by another key typed quickly.
  emit(keys::kEsc);
  ground(byte);
}

void KeyDecoder::csi(uint8_t byte) {
  if (byte < 0x20 || byte >= 0x7F) {  // broken off: drop it, then read the byte
    state_ = State::ground;
    ground(byte);
    return;
  }
  if (state_ == State::linux_fkey) {  // Linux console F1-F5: ESC [ [ A..E
    state_ = State::ground;
    if (byte >= 'A' && byte <= 'E') emit(named_word(kF1Key + byte - 'A', with_alt(0)));
    return;
  }
  if (byte == '[' && state_ == State::csi && csi_empty_) {
    state_ = State::linux_fkey;
    return;
  }
  if (byte >= 0x40) {  // the final byte
    const State was = state_;
    state_ = State::ground;
    if (was == State::csi) finish_csi(byte);
    return;
  }
  if (state_ == State::csi_skip) return;
  const bool first = csi_empty_;
  csi_empty_ = false;
  if (byte >= '0' && byte <= '9') {
    if (param_count_ == 0) param_count_ = 1;
    int& p = params_[param_count_ - 1];
    if (p < 10000) p = p * 10 + (byte - '0');
  } else if (byte == ';') {
    if (param_count_ == 0) param_count_ = 1;
    if (param_count_ == kMaxParams) {
      state_ = State::csi_skip;
      return;
    }
    params_[param_count_++] = 0;
  } else if (first && byte >= '<' && byte <= '?') {
    csi_private_ = true;  // mouse reports, private replies: never keys
  } else {
    state_ = State::csi_skip;  // sub-parameters, intermediates: not a key
  }
}

void KeyDecoder::finish_csi(uint8_t final_byte) {
  if (csi_private_) return;
  const int first = param_count_ > 0 ? params_[0] : 0;
  const int second = param_count_ > 1 ? params_[1] : 0;
  if (final_byte == 'R' && param_count_ == 2) {
    if (expect_report_) {
      report_row_ = first;
      report_col_ = second;
      report_owed_ = false;
      return;
    }
    // A report that came too late; one that no key looks like (F3 with a
    // modifier is CSI 1 ; 2..16 R).
    if (report_owed_ || first != 1 || second < 2) {
      report_owed_ = false;
      return;
    }
  }
  if (param_count_ > 2) return;
  if (final_byte == '~') {
    const int key = tilde_key(first);
    if (key >= 0) emit(named_word(key, with_alt(second)));
    return;
  }
  if (final_byte == 'Z' && param_count_ == 0) {
    if (!alt_) emit(0x0F00);  // Shift-Tab
    return;
  }
  const int key = letter_key(final_byte);
  if (key < 0 || (param_count_ > 0 && first != 1)) return;
  emit(named_word(key, with_alt(second)));
}

void KeyDecoder::ss3(uint8_t byte) {
  if (byte >= '0' && byte <= '9' && ss3_modifier_ < 100) {
    ss3_modifier_ = ss3_modifier_ * 10 + (byte - '0');
    return;
  }
  state_ = State::ground;
  if (byte < 0x20 || byte >= 0x7F) {
    ground(byte);
    return;
  }
  if (byte == 'M') {  // keypad Enter, also with Alt (after ESC ESC too) or Ctrl
    emit(keypad_enter_word(with_alt(ss3_modifier_)));
    return;
  }
  const int key = letter_key(byte);
  if (key >= 0) {
    emit(named_word(key, with_alt(ss3_modifier_)));
  } else if (ss3_modifier_ == 0 && !alt_) {
    emit(keypad_word(byte));
  }
}

void KeyDecoder::utf8(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {  // cut short: dropped
    state_ = State::ground;
    ground(byte);
    return;
  }
  utf8_cp_ = (utf8_cp_ << 6) | (byte & 0x3F);
  if (--utf8_left_ > 0) return;
  state_ = State::ground;
  constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (utf8_cp_ < kMin[utf8_length_] || utf8_cp_ > 0x10FFFF) return;
  if (utf8_cp_ >= 0xD800 && utf8_cp_ <= 0xDFFF) return;
  const uint8_t b = map_char_ ? map_char_(utf8_cp_) : 0;
  if (b >= 0x80) emit(b);  // a code page 437 character, scan code 0
}

}  // namespace sonapick
