#include "platform/terminal/painter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace sonapick {
namespace {

// Readable stand-ins for the terminfo strings.
TerminalCaps fake_caps(int colors) {
  TerminalCaps caps;
  caps.reset = "<0>";
  caps.bold = "<B>";
  caps.reverse = "<R>";
  caps.clear = "<C>";
  caps.colors = colors;
  for (int i = 0; i < 16 && i < colors; ++i) {
    caps.foreground[i] = "<f" + std::to_string(i) + ">";
    caps.background[i] = "<b" + std::to_string(i) + ">";
  }
  caps.move = [](int row, int col) {
    return "<" + std::to_string(row) + "," + std::to_string(col) + ">";
  };
  return caps;
}

struct Screen {
  Screen(int cols, int rows) : cols(cols), rows(rows), cells(cols * rows) {}
  void text(int x, int y, const std::string& s, uint8_t attr) {
    for (char c : s) cells[y * cols + x++] = Cell{static_cast<uint8_t>(c), attr};
  }
  int cols, rows;
  std::vector<Cell> cells;
};

TEST(Painter, FullScreenSendsOnlyWhatChanged) {
  const TerminalCaps caps = fake_caps(256);
  std::string out;
  Painter painter(caps, out);
  painter.resize(8, 3);
  painter.set_mode(Painter::Mode::full_screen);
  painter.invalidate();
  Screen s(8, 3);
  s.text(0, 1, "\xC9\xCD", 0x1F);
  painter.paint(s.cells.data(), s.cols, s.rows);
  EXPECT_EQ(out.substr(0, 7), "<0><C><");  // cleared, then every cell
  EXPECT_NE(out.find("<f15><b4>╔═"), std::string::npos);

  out.clear();
  painter.paint(s.cells.data(), s.cols, s.rows);
  EXPECT_EQ(out, "");

  // The highlight bar: one row's attributes change, one row is sent.
  out.clear();
  for (int x = 0; x < 8; ++x) s.cells[2 * 8 + x].attr = 0x70;
  painter.paint(s.cells.data(), s.cols, s.rows);
  EXPECT_EQ(out, "<2,0><f0><b7>        ");

  // A bright background (bit 7) on a 16-colour terminal.
  out.clear();
  s.cells[0] = Cell{'x', 0xC1};
  painter.paint(s.cells.data(), s.cols, s.rows);
  EXPECT_EQ(out, "<0,0><f4><b9>x");
}

TEST(Painter, InlineTextKeepsTheShellsLinesAndItsColours) {
  const TerminalCaps caps = fake_caps(256);
  std::string out;
  Painter painter(caps, out);
  painter.resize(10, 4);
  painter.assume_blank();
  Screen s(10, 4);
  s.text(0, 2, "ab", 0x07);  // plain text in the terminal's own colours
  s.text(3, 2, "S", 0x1F);
  s.text(4, 2, "|", 0x08);
  painter.paint(s.cells.data(), s.cols, s.rows);
  painter.move_cursor(0, 3);
  // Rows 0 and 1 (the shell's) are never written; the gap at column 2 is
  // sent again rather than addressed.
  // The cursor goes to the next row's start by CR LF.
  EXPECT_EQ(out, "<2,0><0>ab <f15><b4>S<0><f8>|\r\n");
  EXPECT_EQ(painter.bottom_row(), 2);

  // The spinner: a glyph, then another over it.
  const struct {
    const char* glyph;
    const char* sent;
  } steps[] = {{"/", "<2,6><0>/<2,6>"}, {"-", "-<2,6>"}};
  for (const auto& step : steps) {
    out.clear();
    s.text(6, 2, step.glyph, 0x07);
    painter.paint(s.cells.data(), s.cols, s.rows);
    painter.move_cursor(6, 2);
    EXPECT_EQ(out, step.sent);
  }
}

TEST(Painter, InlineScrollMovesWhatIsShown) {
  const TerminalCaps caps = fake_caps(256);
  std::string out;
  Painter painter(caps, out);
  painter.resize(4, 3);
  painter.assume_blank();
  Screen s(4, 3);
  s.text(0, 2, "one", 0x07);
  painter.paint(s.cells.data(), s.cols, s.rows);
  out.clear();

  // The driver scrolled its buffer and wrote the next line.
  painter.scroll_up();
  Screen t(4, 3);
  t.text(0, 1, "one", 0x07);
  t.text(0, 2, "two", 0x07);
  painter.paint(t.cells.data(), t.cols, t.rows);
  // The cursor is on the bottom row already, in the terminal's background.
  EXPECT_EQ(out, "\r\ntwo");
  EXPECT_EQ(painter.bottom_row(), 2);
}

TEST(Painter, BlanksThatLookTheSameAreNotSentAgain) {
  const TerminalCaps caps = fake_caps(256);
  std::string out;
  Painter painter(caps, out);
  painter.resize(6, 2);
  painter.assume_blank();
  Screen s(6, 2);
  // Blanks in cyan on black, as a scroll leaves them: the terminal's
  // background already.
  for (Cell& c : s.cells) c.attr = 0x03;
  painter.paint(s.cells.data(), s.cols, s.rows);
  EXPECT_EQ(out, "");
  // A blank on blue is another look.
  s.cells[7].attr = 0x1E;
  painter.paint(s.cells.data(), s.cols, s.rows);
  EXPECT_EQ(out, "<1,1><0><f11><b4> ");

  // In the full screen black is a colour of its own but the foreground
  // still does not matter.
  out.clear();
  painter.set_mode(Painter::Mode::full_screen);
  painter.invalidate();
  Screen t(6, 2);
  painter.paint(t.cells.data(), t.cols, t.rows);
  out.clear();
  for (Cell& c : t.cells) c.attr = 0x0E;
  t.cells[0].attr = 0x10;
  painter.paint(t.cells.data(), t.cols, t.rows);
  EXPECT_EQ(out, "<0,0><f0><b4> ");
}

TEST(Painter, BlankRunsAreErased) {
  TerminalCaps caps = fake_caps(256);
  caps.erase_line = "<el>";
  caps.erase_run = [](int n) { return "<ech" + std::to_string(n) + ">"; };
  caps.back_colour_erase = true;
  std::string out;
  Painter painter(caps, out);
  painter.resize(30, 3);
  painter.set_mode(Painter::Mode::full_screen);
  painter.invalidate();
  Screen s(30, 3);
  for (int x = 0; x < 30; ++x) s.cells[x].attr = 0x1F;  // row 0: blue blanks
  s.text(0, 1, "ab", 0x1F);
  for (int x = 2; x < 20; ++x) s.cells[30 + x].attr = 0x1F;
  s.text(20, 1, "cd", 0x1F);
  s.text(3, 2, "x", 0x07);  // black blanks around it: cleared already
  painter.paint(s.cells.data(), s.cols, s.rows);
  // Cleared in black, then a row erased in blue, a run erased, text.
  EXPECT_EQ(out, "<0><f7><b0><C><0,0><f15><b4><el>\r\nab<ech18><1,20>cd<2,3><f7><b0>x");

  // Without bce an erase would show the terminal's own background.
  caps.back_colour_erase = false;
  out.clear();
  painter.invalidate();
  painter.paint(s.cells.data(), s.cols, s.rows);
  EXPECT_EQ(out.find("<el>"), std::string::npos);
  EXPECT_EQ(out.find("<ech"), std::string::npos);

  // Inline, a run stops where the cells do not change: what the shell
  // printed there (taken for blanks) stays.
  out.clear();
  Painter inline_painter(caps, out);
  inline_painter.resize(30, 1);
  inline_painter.assume_blank();
  Screen t(30, 1);
  t.text(0, 0, std::string(28, 'z'), 0x07);
  inline_painter.paint(t.cells.data(), t.cols, t.rows);
  out.clear();
  for (int x = 0; x < 14; ++x) t.cells[x].ch = ' ';
  inline_painter.paint(t.cells.data(), t.cols, t.rows);
  EXPECT_EQ(out, "\r<ech14>");
}

TEST(Glyphs, OutsideUtf8GlyphsAreTheLocalesLineDrawingOrAscii) {
  const std::string vt100_acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  std::array<char32_t, 128> c_locale{};
  std::array<char32_t, 128> latin1{};
  for (int b = 0xA0; b <= 0xFF; ++b) latin1[b - 0x80] = static_cast<char32_t>(b);
  const GlyphOutput with_acs = locale_glyphs(c_locale, vt100_acsc);
  const GlyphOutput ascii = locale_glyphs(c_locale, "");
  const GlyphOutput latin = locale_glyphs(latin1, vt100_acsc);
  const struct {
    uint8_t b;
    const char* acs;  // with the VT100's line drawing, in the C locale
    bool alternate;
    const char* plain;  // without line drawing
    const char* latin1;
  } cases[] = {
      {'A', "A", false, "A", "A"},     {0xDA, "l", true, "+", "l"},  // ┌
      {0xCD, "q", true, "=", "q"},                                   // ═
      {0xBA, "x", true, "|", "x"},                                   // ║
      {0xC4, "q", true, "-", "q"},                                   // ─
      {0xB0, "#", false, "#", "#"},                                  // ░: not among the VT100s
      {0xF8, "f", true, "o", "\xB0"},                                // °: Latin-1 has it
      {0x82, "e", false, "e", "\xE9"},                               // é
      {0xAE, "<", false, "<", "\xAB"},                               // «
      {0x01, "?", false, "?", "?"},                                  // ☺
      {0xE0, "?", false, "?", "?"},                                  // α
      {0x00, " ", false, " ", " "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(with_acs.text[c.b], c.acs) << int(c.b);
    EXPECT_EQ(with_acs.alternate[c.b], c.alternate) << int(c.b);
    EXPECT_EQ(ascii.text[c.b], c.plain) << int(c.b);
    EXPECT_FALSE(ascii.alternate[c.b]);
    EXPECT_EQ(latin.text[c.b], c.latin1) << int(c.b);
  }
  // Never a byte past 7Fh in the C locale, always one byte.
  for (int b = 0; b < 256; ++b) {
    for (const GlyphOutput* g : {&with_acs, &ascii}) {
      ASSERT_EQ(g->text[b].size(), 1u) << b;
      EXPECT_LT(static_cast<unsigned char>(g->text[b][0]), 0x80) << b;
    }
  }
  // UTF-8 stays UTF-8.
  EXPECT_EQ(utf8_glyphs().text[0xDA], "┌");
}

TEST(Painter, ACellsOwnCodePointGoesOutAsUtf8OrAsItsQuestionMark) {
  const TerminalCaps caps = fake_caps(256);
  const struct {
    GlyphOutput glyphs;
    const char* sent;
  } cases[] = {
      {utf8_glyphs(), "\xC5\x81\xE2\x80\x93??"},
      {locale_glyphs({}, ""), "????"},
  };
  for (const auto& c : cases) {
    std::string out;
    Painter painter(caps, out);
    painter.set_glyphs(c.glyphs);
    painter.resize(4, 1);
    painter.set_mode(Painter::Mode::full_screen);
    painter.invalidate();
    Screen s(4, 1);
    // Ł and –, then an escape and a surrogate, which are never a cell's own.
    const uint16_t own[] = {0x141, 0x2013, 0x1B, 0xD800};
    for (int x = 0; x < 4; ++x) s.cells[x] = Cell{'?', 0x07, own[x]};
    painter.paint(s.cells.data(), s.cols, s.rows);
    EXPECT_NE(out.find(c.sent), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1B'), std::string::npos);
  }
}

// Whatever code point a cell holds, the painter sends no control: none of
// C0, DEL or C1 (U+0080-U+009F, C2 80-C2 9F in UTF-8) and no surrogate.
TEST(Painter, NoCodePointOfACellSendsAControl) {
  const TerminalCaps caps = fake_caps(256);
  std::string out;
  Painter painter(caps, out);
  painter.resize(256, 1);
  painter.set_mode(Painter::Mode::full_screen);
  Screen s(256, 1);
  for (uint32_t first = 0; first < 0x10000; first += 256) {
    for (int x = 0; x < 256; ++x) s.cells[x] = Cell{'?', 0x07, static_cast<uint16_t>(first + x)};
    out.clear();
    painter.invalidate();
    painter.paint(s.cells.data(), s.cols, s.rows);
    for (size_t i = 0; i < out.size(); ++i) {
      const auto b = static_cast<unsigned char>(out[i]);
      ASSERT_TRUE(b >= 0x20 && b != 0x7F) << std::hex << first << " at " << i;
      const auto next = i + 1 < out.size() ? static_cast<unsigned char>(out[i + 1]) : 0;
      ASSERT_FALSE(b == 0xC2 && next < 0xA0) << "C1, from " << std::hex << first;
      ASSERT_FALSE(b == 0xED && next >= 0xA0) << "a surrogate, from " << std::hex << first;
    }
  }
}

TEST(Painter, LineDrawingGoesThroughTheAlternateCharacterSet) {
  TerminalCaps caps = fake_caps(0);
  caps.enable_alternate = "<enacs>";
  caps.enter_alternate = "<SO>";
  caps.exit_alternate = "<SI>";
  std::string out;
  Painter painter(caps, out);
  painter.set_glyphs(locale_glyphs({}, "llqqkkjj"));  // a terminal with four of them
  painter.resize(8, 1);
  painter.assume_blank();
  Screen s(8, 1);
  s.text(0, 0,
         "\xDA\xC4\xBF"
         "ab\xD9\xC5",
         0x07);
  painter.paint(s.cells.data(), s.cols, s.rows);
  EXPECT_EQ(out, "<0,0><0><SI><enacs><SO>lqk<SI>ab<SO>j<SI>+");
}

TEST(Painter, EightColoursShowBrightAsBoldAndBit7AsBlinkOrReverse) {
  TerminalCaps caps = fake_caps(8);
  const struct {
    const char* blink;
    const char* sent;
  } cases[] = {
      // Yellow on a bright blue: bold yellow on blue, blinking.
      {"<K>", "<0,0><0><B><K><f3><b4>a<0><f3><b0>b"},
      // A terminal that cannot blink: reversed.
      {"", "<0,0><0><B><R><f3><b4>a<0><f3><b0>b"},
  };
  for (const auto& c : cases) {
    caps.blink = c.blink;
    std::string out;
    Painter painter(caps, out);
    painter.resize(4, 1);
    painter.set_mode(Painter::Mode::full_screen);
    painter.assume_blank();
    Screen s(4, 1);
    s.text(0, 0, "a", 0x9E);
    s.text(1, 0, "b", 0x06);
    painter.paint(s.cells.data(), s.cols, s.rows);
    EXPECT_EQ(out, c.sent);
  }
}

}  // namespace
}  // namespace sonapick
