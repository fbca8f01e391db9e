#include "platform/terminal/terminfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_words.h"

namespace sonapick {
namespace {

TEST(Terminfo, PaddingIsTakenOutOfCapabilityStrings) {
  const struct {
    const char* cap;
    const char* sent;
  } cases[] = {
      {"\x1B[H\x1B[J$<50>", "\x1B[H\x1B[J"},
      {"\x1B[1m$<2>", "\x1B[1m"},
      {"$<5*/>\x1B[K$<1.5>x", "\x1B[Kx"},
      {"\x1B[2;2H$<5>", "\x1B[2;2H"},
      {"$", "$"},
      {"$<", "$<"},
      {"$<>", "$<>"},      // no delay: kept as text
      {"$<5", "$<5"},      // unterminated
      {"$<x>", "$<x>"},    // not a number
      {"a$$<2>b", "a$b"},  // a dollar before a delay
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(without_padding(c.cap), c.sent) << c.cap;
}

TEST(Terminfo, RealEntriesGiveStringsWithoutPadding) {
  TerminfoEntry vt100;
  if (!load_terminfo("vt100", -1, vt100)) GTEST_SKIP() << "no vt100 entry on this host";
  // vt100's cup, clear, bold and sgr0 all carry delays.
  EXPECT_EQ(vt100.caps.move(1, 1), "\x1B[2;2H");
  EXPECT_EQ(vt100.caps.clear, "\x1B[H\x1B[J");
  EXPECT_EQ(vt100.caps.bold, "\x1B[1m");
  EXPECT_EQ(vt100.caps.reset.find("$<"), std::string::npos);
}

// A 256-colour entry gives all sixteen colours of each kind as its own
// strings, the bright ones 8 to 15 included (xterm's 90-97 and 100-107); an
// 8-colour entry has none past 7, which the painter then shows bold.
TEST(Terminfo, ColoursOfRealEntries) {
  TerminfoEntry wide;
  if (!load_terminfo("xterm-256color", -1, wide)) GTEST_SKIP() << "no xterm-256color entry";
  EXPECT_GE(wide.caps.colors, 16);
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE(c);
    const std::string code = std::to_string(c < 8 ? 30 + c : 90 + c - 8);
    EXPECT_EQ(wide.caps.foreground[c], "\x1B[" + code + "m");
    EXPECT_EQ(wide.caps.background[c], "\x1B[" + std::to_string(std::stoi(code) + 10) + "m");
  }
  TerminfoEntry eight;
  if (!load_terminfo("xterm", -1, eight)) GTEST_SKIP() << "no xterm entry";
  EXPECT_EQ(eight.caps.colors, 8);
  EXPECT_EQ(eight.caps.foreground[7], "\x1B[37m");
  for (int c = 8; c < 16; ++c) EXPECT_EQ(eight.caps.foreground[c], "") << c;
}

// The key strings of real entries, through the decoder that the terminal
// sets up with them, give the key words of the PC keys.
TEST(Terminfo, KeyStringsOfRealEntriesDecodeToThePcKeys) {
  const struct {
    const char* cap;
    uint16_t word;
  } kWords[] = {
      {"kcuu1", keys::kUp},
      {"kcud1", keys::kDown},
      {"kcuf1", keys::kRight},
      {"kcub1", keys::kLeft},
      {"khome", keys::kHome},
      {"kend", keys::kEnd},
      {"kpp", keys::kPgUp},
      {"knp", keys::kPgDn},
      {"kich1", keys::kIns},
      {"kdch1", keys::kDel},
      {"kf1", 0x3B00},
      {"kf2", 0x3C00},
      {"kf3", 0x3D00},
      {"kf4", 0x3E00},
      {"kf5", 0x3F00},
      {"kf6", 0x4000},
      {"kf7", 0x4100},
      {"kf8", 0x4200},
      {"kf9", 0x4300},
      {"kf10", keys::kF10},
      {"kf11", keys::kF11},
      {"kf12", keys::kF12},
      {"kent", keys::kKeypadEnter},
      {"kHOM", keys::kHome},
      {"kEND", keys::kEnd},
      {"kHOM5", keys::kCtrlHome},
      {"kEND5", keys::kCtrlEnd},
      {"kUP5", 0x8DE0},
      {"kDN5", 0x91E0},
      {"kLFT5", 0x73E0},
      {"kRIT5", 0x74E0},
      {"kUP3", 0x9800},
      {"kDC", keys::kDel},
  };
  int entries = 0;
  for (const char* type : {"linux", "rxvt-unicode", "xterm-256color", "screen"}) {
    SCOPED_TRACE(type);
    TerminfoEntry entry;
    if (!load_terminfo(type, -1, entry)) continue;
    ++entries;
    KeyDecoder decoder;
    for (const TerminfoKey& key : entry.keys)
      decoder.add_sequence(key.sequence, key.key, key.modifier);
    int found = 0;
    for (const auto& w : kWords) {
      for (const TerminfoKey& key : entry.keys) {
        if (key.cap != w.cap) continue;
        ++found;
        // Followed by a letter: the key takes no byte that is not its own.
        for (char c : key.sequence + "q") decoder.feed(static_cast<uint8_t>(c));
        if (decoder.pending()) decoder.timeout();
        std::vector<uint16_t> got;
        while (decoder.has_key()) got.push_back(decoder.take_key());
        EXPECT_EQ(got, (std::vector<uint16_t>{w.word, 0x1071})) << w.cap;
      }
    }
    EXPECT_GE(found, 20);  // the cursor keys, the editing keys, F1 to F10 at least
  }
  if (entries < 3) GTEST_SKIP() << "the host's terminfo lacks most of the common types";
}

// In the keypad-transmit mode that the full screen switches on, terminals
// send SS3 where they otherwise send CSI; the keys are the same.
TEST(Terminfo, KeysAreTheSameInAndOutOfKeypadTransmitMode) {
  TerminfoEntry xterm;
  if (!load_terminfo("xterm-256color", -1, xterm)) GTEST_SKIP() << "no xterm-256color entry";
  KeyDecoder decoder;
  for (const TerminfoKey& key : xterm.keys)
    decoder.add_sequence(key.sequence, key.key, key.modifier);
  int compared = 0;
  for (const TerminfoKey& key : xterm.keys) {
    if (key.sequence.rfind("\x1BO", 0) != 0 || key.key == NamedKey::keypad_enter) continue;
    if (key.cap.rfind("kf", 0) == 0) continue;  // F1-F4 are SS3 in both modes
    const std::string normal = "\x1B[" + key.sequence.substr(2);
    uint16_t words[2] = {};
    for (int i = 0; i < 2; ++i) {
      for (char c : i == 0 ? key.sequence : normal) decoder.feed(static_cast<uint8_t>(c));
      ASSERT_TRUE(decoder.has_key()) << key.cap;
      words[i] = decoder.take_key();
    }
    EXPECT_EQ(words[0], words[1]) << key.cap;
    ++compared;
  }
  EXPECT_GE(compared, 4);
}

}  // namespace
}  // namespace sonapick
