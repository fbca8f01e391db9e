#include "platform/terminfo_ncurses.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sonapick
