// Feeds arbitrary terminal input to the key decoder, with the escape wait
// running out and cursor reports expected at arbitrary points, and checks
// after every step that no more than the bound of keys wait and that every
// key word it gives is a PC keyboard word of its tables.
//
// Input: byte 0 picks the character set (bits 0-1: UTF-8, the C locale,
// Latin-1) and whether the rxvt and Linux console key strings are added as
// a terminal's own (bit 2). Then commands: a byte below 40h feeds that many
// plus one of the following bytes; 40h-7Fh ends the escape wait; 80h-FDh
// takes up to (byte - 80h) keys; FEh and FFh switch the wait for a cursor
// report on and off.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/cp437.h"
#include "platform/terminal/key_decoder.h"

namespace {

using namespace sonapick;

bool in(uint8_t value, std::initializer_list<std::pair<uint8_t, uint8_t>> ranges) {
  for (const auto& [low, high] : ranges) {
    if (value >= low && value <= high) return true;
  }
  return false;
}

// A key word of the PC keyboard as the decoder's tables give them.
bool pc_key_word(uint16_t word) {
  const uint8_t scan = word >> 8;
  const uint8_t ch = word & 0xFF;
  switch (word) {
    case keys::kEsc:
    case keys::kEnter:
    case keys::kCtrlEnter:
    case keys::kAltEnter:
    case keys::kBackspace:
    case keys::kTab:
    case keys::kKeypadEnter:
    case keys::kAltKeypadEnter:
    case keys::kCtrlKeypadEnter:
    case 0x0300:  // Ctrl-@
    case 0x2B1C:  // Ctrl-backslash
    case 0x1B1D:  // Ctrl-]
    case 0x071E:  // Ctrl-^
    case 0x0C1F:  // Ctrl-_
    case 0x0E00:  // Alt-Backspace
    case 0xA500:  // Alt-Tab
    case 0x0F00:  // Shift-Tab
    case 0x372A:  // keypad * + , - . / 0-9
    case 0x4E2B:
    case 0x332C:
    case 0x4A2D:
    case 0x532E:
    case 0xE02F:
    case 0x5230:
    case 0x4F31:
    case 0x5032:
    case 0x5133:
    case 0x4B34:
    case 0x4C35:
    case 0x4D36:
    case 0x4737:
    case 0x4838:
    case 0x4939:
      return true;
    default:
      break;
  }
  if (ch >= 0x20 && ch <= 0x7E) return scan == scan_code_of(ch);       // printable
  if (ch >= 1 && ch <= 26) return scan == scan_code_of('a' + ch - 1);  // Ctrl-letter
  if (ch >= 0x80) return scan == 0;                                    // a code page 437 glyph
  if (ch == 0xE0) return false;
  if (ch == 0) {
    // Alt-letters, punctuation and space, Alt-digits, F1-F12 with and without
    // Shift, Ctrl and Alt, the cursor and editing keys with Alt.
    return in(scan, {{0x10, 0x1B},
                     {0x1E, 0x29},
                     {0x2B, 0x35},
                     {0x3B, 0x44},
                     {0x54, 0x71},
                     {0x39, 0x39},
                     {0x78, 0x83},
                     {0x85, 0x8C},
                     {0x97, 0x99},
                     {0x9B, 0x9B},
                     {0x9D, 0x9D},
                     {0x9F, 0xA3}});
  }
  return false;
}

bool named_word(uint16_t word) {
  // Cursor and editing keys, plain and with Ctrl: scan code, E0h.
  return (word & 0xFF) == 0xE0 && in(word >> 8, {{0x47, 0x49},
                                                 {0x4B, 0x4B},
                                                 {0x4D, 0x4D},
                                                 {0x4F, 0x53},
                                                 {0x73, 0x77},
                                                 {0x84, 0x84},
                                                 {0x8D, 0x8D},
                                                 {0x91, 0x93}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  KeyDecoder decoder(unicode_to_cp437);
  const uint8_t setup = data[0];
  if ((setup & 3) == 1) decoder.set_single_byte({});
  if ((setup & 3) == 2) {
    std::array<char32_t, 128> latin1{};
    for (int b = 0xA0; b <= 0xFF; ++b) latin1[b - 0x80] = static_cast<char32_t>(b);
    decoder.set_single_byte(latin1);
  }
  if (setup & 4) {
    decoder.add_sequence("\x1B[7$", NamedKey::home, 2);
    decoder.add_sequence("\x1B[7^", NamedKey::home, 5);
    decoder.add_sequence("\x1BOa", NamedKey::up, 5);
    decoder.add_sequence("\x1B[[A", NamedKey::f1);
    decoder.add_sequence("\x1BOM", NamedKey::keypad_enter);
    decoder.add_sequence("\x1B\x09", NamedKey::f12, 2);
  }
  auto take = [&decoder](size_t most) {
    for (size_t i = 0; i < most && decoder.has_key(); ++i) {
      const uint16_t word = decoder.take_key();
      if (!pc_key_word(word) && !named_word(word)) std::abort();
    }
  };
  size_t pos = 1;
  while (pos < size) {
    const uint8_t op = data[pos++];
    if (op < 0x40) {
      for (size_t n = 0; n <= op && pos < size; ++n) decoder.feed(data[pos++]);
    } else if (op < 0x80) {
      decoder.timeout();
      if (decoder.pending()) std::abort();  // every state ends at a timeout
    } else if (op < 0xFE) {
      take(op - 0x80);
    } else {
      decoder.expect_cursor_report(op == 0xFE);
    }
    if (decoder.queued() > KeyDecoder::kMaxKeys) std::abort();
  }
  decoder.timeout();
  take(KeyDecoder::kMaxKeys + 1);
  if (decoder.has_key()) std::abort();
  return 0;
}
