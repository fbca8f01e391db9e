#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace sonapick {
namespace {

// Feeds bursts of input, with the escape wait running out after each burst,
// and collects the key words.
std::vector<uint16_t> decode(KeyDecoder& decoder, const std::vector<std::string>& bursts) {
  std::vector<uint16_t> out;
  for (const std::string& burst : bursts) {
    for (char c : burst) decoder.feed(static_cast<uint8_t>(c));
    if (decoder.pending()) decoder.timeout();
    EXPECT_FALSE(decoder.pending());
    while (decoder.has_key()) out.push_back(decoder.take_key());
  }
  return out;
}

std::vector<uint16_t> decode(const std::vector<std::string>& bursts) {
  KeyDecoder decoder(unicode_to_cp437);
  return decode(decoder, bursts);
}

struct Case {
  std::vector<std::string> bursts;
  std::vector<uint16_t> keys;
};

// Each case on a fresh decoder that setup prepares.
template <typename Setup>
void check(const std::vector<Case>& cases, Setup setup) {
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& b : c.bursts) {
      for (unsigned char ch : b)
        shown += ch >= 0x20 && ch < 0x7F ? std::string(1, ch) : "\\x" + std::to_string(ch);
      shown += " | ";
    }
    KeyDecoder decoder(unicode_to_cp437);
    setup(decoder);
    EXPECT_EQ(decode(decoder, c.bursts), c.keys) << shown;
  }
}

void check(const std::vector<Case>& cases) {
  check(cases, [](KeyDecoder&) {});
}

// A single-byte locale: C (no characters past 7Fh) or Latin-1.
void c_locale(KeyDecoder& decoder) {
  decoder.set_single_byte({});
}
void latin1_locale(KeyDecoder& decoder) {
  std::array<char32_t, 128> chars{};
  for (int b = 0xA0; b <= 0xFF; ++b) chars[b - 0x80] = static_cast<char32_t>(b);
  decoder.set_single_byte(chars);
}

TEST(KeyDecoder, PlainBytes) {
  check({
      {{"a"}, {0x1E61}},
      {{"A"}, {0x1E41}},
      {{"s"}, {0x1F73}},
      {{"~"}, {0x297E}},
      {{"1!0)"}, {0x0231, 0x0221, 0x0B30, 0x0B29}},
      {{"/?\\|"}, {0x352F, 0x353F, 0x2B5C, 0x2B7C}},
      {{" "}, {0x3920}},
      {{"\r"}, {keys::kEnter}},
      {{"\n"}, {keys::kCtrlEnter}},
      {{"\t"}, {keys::kTab}},
      {{"\x7F"}, {keys::kBackspace}},
      {{"\b"}, {keys::kBackspace}},
      {{"\x03"}, {0x2E03}},  // Ctrl-C is a key like any other
      {{"\x01\x1A"}, {0x1E01, 0x2C1A}},
      {{std::string(1, '\0')}, {0x0300}},
  });
}

// Every printable character, derived from the rows of a US keyboard rather
// than from the decoder's own table: the scan code runs along each row.
TEST(KeyDecoder, EveryPrintableCharacterHasItsUsKeyboardScanCode) {
  struct Row {
    const char* plain;
    const char* shifted;
    std::vector<uint8_t> scans;
  };
  const Row rows[] = {
      {"`1234567890-=",
       "~!@#$%^&*()_+",
       {0x29, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D}},
      {"qwertyuiop[]\\",
       "QWERTYUIOP{}|",
       {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x2B}},
      {"asdfghjkl;'",
       "ASDFGHJKL:\"",
       {0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28}},
      {"zxcvbnm,./", "ZXCVBNM<>?", {0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35}},
      {" ", " ", {0x39}},
  };
  int seen = 0;
  for (const Row& row : rows) {
    for (size_t i = 0; i < row.scans.size(); ++i) {
      for (const char* keys : {row.plain, row.shifted}) {
        const auto c = static_cast<uint8_t>(keys[i]);
        EXPECT_EQ(decode({std::string(1, static_cast<char>(c))}),
                  std::vector<uint16_t>{static_cast<uint16_t>(row.scans[i] << 8 | c)})
            << c;
      }
    }
    seen += 2 * static_cast<int>(row.scans.size());
  }
  EXPECT_EQ(seen - 1, 0x7F - 0x20);  // the rows hold all of 20h-7Eh, space twice
}

TEST(KeyDecoder, EscapeAndAlt) {
  check({
      {{"\x1B"}, {keys::kEsc}},
      {{"\x1B", "\x1B"}, {keys::kEsc, keys::kEsc}},
      {{"\x1B\x1B"}, {keys::kEsc, keys::kEsc}},
      {{"\x1B\r"}, {keys::kAltEnter}},
      {{"\x1Bs"}, {0x1F00}},
      {{"\x1Bj"}, {0x2400}},
      {{"\x1BJ"}, {0x2400}},
      {{"\x1Bn"}, {keys::kAltN}},
      {{"\x1B"
        "1\x1B="},
       {0x7800, 0x8300}},
      {{"\x1B\x7F"}, {0x0E00}},
      {{"\x1B\x03"}, {keys::kEsc, 0x2E03}},  // Esc, then Ctrl-C typed at once
      {{"\x1B["}, {0x1A00}},                 // Alt-[ once the input is quiet
      {{"\x1BO"}, {0x1800}},                 // Alt-O likewise
      // ESC before a key's sequence: that key with Alt (rxvt), not Esc and the key.
      {{"\x1B\x1B[21~"}, {keys::kAltF10}},
      {{"\x1B\x1B[A\x1B\x1BOP"}, {0x9800, 0x6800}},
      {{"\x1B\x1B\x1B[B"}, {keys::kEsc, 0xA000}},
      {{"\x1B\x1B["}, {keys::kEsc, 0x1A00}},
  });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  check({
      {{"\x1B[A\x1B[B\x1B[C\x1B[D"}, {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
      {{"\x1BOA\x1BOD"}, {keys::kUp, keys::kLeft}},
      {{"\x1B[H\x1B[F\x1BOH\x1BOF"}, {keys::kHome, keys::kEnd, keys::kHome, keys::kEnd}},
      {{"\x1B[1~\x1B[4~\x1B[7~\x1B[8~"}, {keys::kHome, keys::kEnd, keys::kHome, keys::kEnd}},
      {{"\x1B[5~\x1B[6~"}, {keys::kPgUp, keys::kPgDn}},
      {{"\x1B[2~\x1B[3~"}, {keys::kIns, keys::kDel}},
      {{"\x1B[1;5H\x1B[1;5F"}, {keys::kCtrlHome, keys::kCtrlEnd}},
      {{"\x1B[7^"}, {}},  // rxvt's Ctrl-Home: no such final here
      {{"\x1B[1;5A\x1B[1;3D\x1B[1;2C"}, {0x8DE0, 0x9B00, keys::kRight}},
      {{"\x1B[3;5~\x1B[5;3~"}, {0x93E0, 0x9900}},
      // xterm's Meta modifier (8, and 9 as the parameter) counts as Alt, also
      // beside Shift or Ctrl.
      {{"\x1B[1;9A\x1B[1;10B\x1B[1;13H\x1B[3;9~"}, {0x9800, 0xA000, 0x9700, 0xA300}},
      {{"\x1BO9P\x1B[21;9~\x1BO9M"}, {0x6800, keys::kAltF10, keys::kAltKeypadEnter}},
      {{"\x1B[Z"}, {0x0F00}},
      {{"\x1BOM"}, {keys::kKeypadEnter}},
      // Keypad Enter with Alt (ESC before it, or xterm's modifier) and Ctrl.
      {{"\x1B\x1BOM"}, {keys::kAltKeypadEnter}},
      {{"\x1BO3M\x1BO5M\x1BO2M"},
       {keys::kAltKeypadEnter, keys::kCtrlKeypadEnter, keys::kKeypadEnter}},
      {{"\x1B\x1BO5M"}, {keys::kAltKeypadEnter}},
      {{"\x1BOj\x1BOp\x1BOy"}, {0x372A, 0x5230, 0x4939}},
  });
}

TEST(KeyDecoder, FunctionKeys) {
  check({
      {{"\x1BOP\x1BOQ\x1BOR\x1BOS"}, {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
      {{"\x1B[11~\x1B[15~\x1B[17~\x1B[21~"}, {0x3B00, 0x3F00, 0x4000, keys::kF10}},
      {{"\x1B[23~\x1B[24~"}, {keys::kF11, keys::kF12}},
      {{"\x1B[21;3~"}, {keys::kAltF10}},
      {{"\x1B[1;5P\x1BO2Q\x1B[24;2~"}, {0x5E00, 0x5500, 0x8800}},
      {{"\x1B[[A\x1B[[E"}, {0x3B00, 0x3F00}},  // Linux console
  });
}

TEST(KeyDecoder, SequencesWithoutAPcKeyAreDropped) {
  check({
      {{"\x1B[200~x\x1B[201~"}, {0x2D78}},  // bracketed paste marks
      {{"\x1B[I\x1B[O"}, {}},               // focus in and out
      {{"\x1B[<0;12;5Mq"}, {0x1071}},       // SGR mouse report
      {{"\x1B[2;5R"}, {}},                  // a late cursor report
      {{"\x1B[99~\x1B[1;99A"}, {}},
      {{"\x1B[1;2;3;4;5;6;7A"}, {}},  // too many parameters
      {{"\x1B[1:2A"}, {}},            // sub-parameters
      {{"\x1B[ q"}, {}},              // intermediate byte
      {{"\x1BOx"
        "a"},
       {0x4838, 0x1E61}},
      {{"\x1BO~"}, {}},
      {{"\x1B[12", "a"}, {0x1E61}},       // cut short, then typing resumes
      {{"\x1B[1;5\x1B[A"}, {keys::kUp}},  // broken off by the next sequence
  });
}

TEST(KeyDecoder, Utf8Input) {
  check({
      {{"é"}, {0x0082}},
      {{"ä§"}, {0x0084}},  // § has only a control byte's glyph: dropped
      {{"€x"}, {0x2D78}},
      {{"\xC3\xA9", "\xE2\x82"}, {0x0082}},  // cut short after a continuation
      {{"\xC0\xAFx"}, {0x2D78}},             // overlong
      {{"\xED\xA0\x80"}, {}},                // surrogate
      {{"\x80\xFF"}, {}},
  });
}

TEST(KeyDecoder, EightBitInputFollowsTheLocale) {
  // UTF-8: every byte past 7Fh is UTF-8, never Meta.
  check({
      {{"\xC3\xA9"}, {0x0082}},
      {{"\xC3", "\xA9"}, {}},  // a lead byte alone once quiet: dropped
      {{"\xF3"}, {}},
      {{"\xEAx"}, {0x2D78}},
      {{"\xC1\xFA"}, {}},
  });
  // The C locale has no characters there: a terminal's Meta key set the
  // eighth bit.
  check(
      {
          {{"\xF3"}, {0x1F00}},           // Meta-s
          {{"\xEAx"}, {0x2400, 0x2D78}},  // Meta-j, then a key
          {{"\xC1\xFA"}, {0x1E00, 0x2C00}},
          {{"\xC3\xE9"}, {0x2E00, 0x1700}},  // no UTF-8 here: Meta-C, Meta-i
          {{"\xE0\xFF"}, {}},                // Meta with a non-letter
      },
      c_locale);
  // Latin-1: the bytes are its characters (é is no Alt-I).
  check(
      {
          {{"\xE9"}, {0x0082}},
          {{"\xE4\xF1x"}, {0x0084, 0x00A4, 0x2D78}},
          {{"\xA7"}, {}},  // § has only a control byte's glyph: dropped
          {{"\x89"}, {}},  // a C1 control, no letter
      },
      latin1_locale);
}

TEST(KeyDecoder, LateCursorReportsNeverBecomeKeys) {
  KeyDecoder decoder(unicode_to_cp437);
  // Asked for, not in time: the report that comes later is dropped once.
  decoder.expect_cursor_report(true);
  decoder.expect_cursor_report(false);
  EXPECT_EQ(decode(decoder, {"\x1B[1;2R"}), std::vector<uint16_t>{});
  EXPECT_EQ(decode(decoder, {"\x1B[1;2R"}), std::vector<uint16_t>{0x5600});  // Shift-F3 again
  // Reports nobody asked for: only the shape of F3 with a modifier is a key.
  EXPECT_EQ(decode(decoder, {"\x1B[1;1R\x1B[12;40R\x1B[5;3R"}), std::vector<uint16_t>{});
  EXPECT_EQ(decode(decoder, {"\x1B[1;5R\x1BOR"}), (std::vector<uint16_t>{0x6000, 0x3D00}));
}

TEST(KeyDecoder, WaitingKeysAreBounded) {
  KeyDecoder decoder(unicode_to_cp437);
  for (size_t i = 0; i < 2 * KeyDecoder::kMaxKeys; ++i) decoder.feed('a');
  decoder.feed('b');
  EXPECT_EQ(decoder.queued(), KeyDecoder::kMaxKeys);
  for (size_t i = 0; i < KeyDecoder::kMaxKeys; ++i) EXPECT_EQ(decoder.take_key(), 0x1E61);
  EXPECT_FALSE(decoder.has_key());
  decoder.feed('b');  // room again
  EXPECT_EQ(decoder.take_key(), 0x3062);
}

TEST(KeyDecoder, TheTerminalsOwnSequencesComeFirst) {
  const auto rxvt = [](KeyDecoder& decoder) {
    decoder.add_sequence("\x1B[7$", NamedKey::home, 2);
    decoder.add_sequence("\x1B[7^", NamedKey::home, 5);
    decoder.add_sequence("\x1BOa", NamedKey::up, 5);
    decoder.add_sequence("\x1B[a", NamedKey::up, 2);
    decoder.add_sequence("\x1BOM", NamedKey::keypad_enter);
    decoder.add_sequence("\x1B[25~", NamedKey::f1, 1);  // an odd description
    decoder.add_sequence("x", NamedKey::f1, 1);         // no sequence: ignored
    decoder.add_sequence(std::string("\x1B[") + std::string(20, '1') + "~", NamedKey::f1);
  };
  check(
      {
          {{"\x1B[7$a"}, {keys::kHome, 0x1E61}},  // the key does not swallow the next
          {{"\x1B[7^"}, {keys::kCtrlHome}},
          {{"\x1BOa\x1B[a"}, {0x8DE0, keys::kUp}},
          {{"\x1B\x1B[7^"}, {0x9700}},  // Alt, by the ESC before
          {{"\x1B\x1BOM"}, {keys::kAltKeypadEnter}},
          {{"\x1B[25~"}, {keys::kF1}},
          {{"x"}, {0x2D78}},
          // The known sequences stay.
          {{"\x1B[A\x1BOA\x1B[1;5H\x1B[[B"}, {keys::kUp, keys::kUp, keys::kCtrlHome, 0x3C00}},
      },
      rxvt);
}

TEST(KeyDecoder, CursorReportOnlyWhenExpected) {
  KeyDecoder decoder;
  decoder.expect_cursor_report(true);
  for (char c : std::string("q\x1B[12;40R")) decoder.feed(static_cast<uint8_t>(c));
  ASSERT_TRUE(decoder.has_cursor_report());
  EXPECT_EQ(decoder.report_row(), 12);
  EXPECT_EQ(decoder.report_col(), 40);
  ASSERT_TRUE(decoder.has_key());
  EXPECT_EQ(decoder.take_key(), 0x1071);  // typed before the report: kept
  EXPECT_FALSE(decoder.has_key());
}

}  // namespace
}  // namespace sonapick
