#include "platform/terminal/terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonapick {
namespace {

class StringSink : public TerminalSink {
 public:
  void write(const char* data, size_t length) override { text.append(data, length); }
  std::string text;
};

struct Cells {
  Cells(int cols, int rows) : cols(cols), rows(rows), cells(cols * rows) {}
  void put(int x, int y, const std::string& s, uint8_t attr = 0x07) {
    for (unsigned char c : s) cells[y * cols + x++] = Cell{c, attr};
  }
  int cols, rows;
  std::vector<Cell> cells;
};

TEST(Terminal, VideoModesFixTheGeometry) {
  const struct {
    uint8_t mode;
    int cols, rows;
  } cases[] = {
      {0x00, 40, 25},  {0x01, 40, 25},  {0x02, 80, 25},  {0x03, 80, 25},
      {0x07, 80, 25},  {0x54, 132, 43}, {0x55, 132, 25}, {0x83, 80, 25},  // bit 7 never matters
      {0xD5, 132, 25}, {0x13, 100, 30}, {0x04, 100, 30},                  // the terminal's own size
  };
  StringSink sink;
  Terminal terminal("xterm-256color", {100, 30}, &sink);
  for (const auto& c : cases) {
    terminal.set_video_mode(c.mode);
    EXPECT_EQ(terminal.size().cols, c.cols) << int(c.mode);
    EXPECT_EQ(terminal.size().rows, c.rows) << int(c.mode);
  }
}

TEST(Terminal, AnAbsurdSizeIsCapped) {
  StringSink sink;
  Terminal terminal("xterm-256color", {65535, 65535}, &sink);
  EXPECT_EQ(terminal.size().cols, 1024);
  EXPECT_EQ(terminal.size().rows, 1024);
  // Cells past the cap lie outside the screen.
  Cells s(1100, 2);
  s.put(1030, 0, "far");
  s.put(0, 1, "near");
  terminal.show(s.cells.data(), s.cols, s.rows, 0, 1);
  EXPECT_EQ(sink.text.find("far"), std::string::npos);
  EXPECT_NE(sink.text.find("near"), std::string::npos);
}

TEST(Terminal, WithoutTerminfoPrintsFinishedRowsAsPlainText) {
  StringSink sink;
  Terminal terminal("no-such-terminal-type", {12, 4}, &sink);
  EXPECT_FALSE(terminal.is_terminal());
  Cells s(12, 4);
  s.put(0, 0,
        "\xC2\xAE"
        "Name\xAF",
        0x9F);
  s.put(0, 1, "half");
  terminal.show(s.cells.data(), s.cols, s.rows, 4, 1);
  EXPECT_EQ(sink.text, "┬«Name»\n");  // the row in progress waits
  s.put(0, 1, "half done");
  terminal.show(s.cells.data(), s.cols, s.rows, 0, 3);
  EXPECT_EQ(sink.text, "┬«Name»\nhalf done\n\n");
  terminal.bell();
  terminal.restore();
  EXPECT_EQ(sink.text, "┬«Name»\nhalf done\n\n");
}

TEST(Terminal, PlainTextKeepsWrappedLinesWholeAndTheLineBeforeAModeChange) {
  StringSink sink;
  Terminal terminal("no-such-terminal-type", {8, 4}, &sink);
  Cells s(8, 4);
  // "Scanning /x..." wrapped by the driver at 8 columns, then its end.
  s.put(0, 0, "Scanning");
  s.put(0, 1, " /x...Fo");
  s.put(0, 2, "und: 2");
  terminal.show(s.cells.data(), s.cols, s.rows, 0, 3);
  EXPECT_EQ(sink.text, "Scanning /x...Found: 2\n");
  // A line that ends in the last column, then a line end: one line, no blank one.
  s.put(0, 3, "Sorting.");
  terminal.show(s.cells.data(), s.cols, s.rows, 0, 3);
  EXPECT_EQ(sink.text, "Scanning /x...Found: 2\n");

  // A mode change clears the driver's cells: the unfinished line is written first.
  terminal.set_video_mode(0x55);
  EXPECT_EQ(sink.text, "Scanning /x...Found: 2\nSorting.\n");
  Cells cleared(8, 4);
  terminal.show(cleared.cells.data(), cleared.cols, cleared.rows, 0, 3);
  terminal.restore();
  EXPECT_EQ(sink.text, "Scanning /x...Found: 2\nSorting.\n");
}

TEST(Terminal, InlineOutputEndsOnAFreshLine) {
  StringSink sink;
  Terminal terminal("xterm-256color", {20, 6}, &sink);
  ASSERT_TRUE(terminal.is_terminal());
  Cells s(20, 6);
  s.put(0, 0, "banner", 0x1F);
  s.put(0, 1, "log");
  terminal.show(s.cells.data(), s.cols, s.rows, 3, 1);
  sink.text.clear();
  terminal.restore();
  // Colours reset, cursor shown, and the start of row 3 (0-based 2).
  EXPECT_NE(sink.text.find("\x1B[3;1H"), std::string::npos) << sink.text;
  sink.text.clear();
  terminal.show(s.cells.data(), s.cols, s.rows, 0, 0);
  EXPECT_EQ(sink.text, "");  // nothing after the end
}

TEST(Terminal, FullScreenComesAndGoesOnTheAlternateScreen) {
  StringSink sink;
  Terminal terminal("xterm-256color", {20, 6}, &sink);
  Cells s(20, 6);
  s.put(0, 0, "log");
  terminal.show(s.cells.data(), s.cols, s.rows, 0, 1);

  sink.text.clear();
  terminal.take_back();
  EXPECT_TRUE(terminal.full_screen());
  EXPECT_NE(sink.text.find("\x1B[?1049h"), std::string::npos);
  Cells list(20, 6);
  list.put(2, 2, "list", 0x1E);
  terminal.show(list.cells.data(), list.cols, list.rows, 0, 5);

  sink.text.clear();
  terminal.leave_full_screen();
  EXPECT_NE(sink.text.find("\x1B[?1049l"), std::string::npos);
  // The list screen is not copied onto the normal screen.
  sink.text.clear();
  terminal.show(list.cells.data(), list.cols, list.rows, 0, 5);
  EXPECT_EQ(sink.text.find("list"), std::string::npos);

  // Back again: the last list screen is drawn anew.
  sink.text.clear();
  terminal.enter_full_screen();
  EXPECT_NE(sink.text.find("list"), std::string::npos);
}

// linux and vt100 have no alternate screen: the list screen is drawn over
// the normal one, and leaving it clears it and sends the earlier lines again.
TEST(Terminal, WithoutAnAlternateScreenLeavingRedrawsTheLinesPrintedBefore) {
  for (const char* type : {"linux", "vt100"}) {
    SCOPED_TRACE(type);
    StringSink sink;
    Terminal terminal(type, {30, 8}, &sink);
    if (!terminal.is_terminal()) GTEST_SKIP() << "no " << type << " entry on this host";
    Cells log(30, 8);
    log.put(0, 0, "Melodrift", 0x1F);
    log.put(0, 1, "Sorting File Information...", 0x03);
    terminal.show(log.cells.data(), log.cols, log.rows, 0, 2);
    for (bool by_restore : {false, true}) {
      SCOPED_TRACE(by_restore ? "ended in the full screen" : "left the full screen");
      terminal.enter_full_screen();
      Cells list(30, 8);
      list.put(1, 3, "LISTENTRY", 0x1E);
      terminal.show(list.cells.data(), list.cols, list.rows, 0, 7);
      sink.text.clear();
      if (by_restore) {
        terminal.restore();
      } else {
        terminal.leave_full_screen();
        terminal.show(list.cells.data(), list.cols, list.rows, 0, 7);  // never shown inline
      }
      const size_t cleared = sink.text.find("\x1B[H\x1B[J");
      ASSERT_NE(cleared, std::string::npos) << sink.text;
      EXPECT_GT(sink.text.find("Melodrift"), cleared);
      EXPECT_GT(sink.text.find("Sorting File Information..."), cleared);
      EXPECT_EQ(sink.text.find("LISTENTRY"), std::string::npos);
    }
    // The end: on the row below the log (0-based 2).
    EXPECT_NE(sink.text.rfind("\x1B[3;1H"), std::string::npos) << sink.text;
  }
}

// The terminal types the host's terminfo knows, of those a user may have.
std::vector<std::string> known_types(const std::vector<std::string>& types) {
  std::vector<std::string> known;
  for (const std::string& type : types) {
    StringSink sink;
    Terminal probe(type.c_str(), {80, 25}, &sink);
    if (probe.is_terminal()) known.push_back(type);
  }
  return known;
}

// A list screen: a frame and rows of entries in two colours.
Cells list_screen(int cols, int rows) {
  Cells s(cols, rows);
  s.put(2, 1, "\xC9" + std::string(cols - 6, '\xCD') + "\xBB", 0x1B);
  for (int y = 2; y < rows - 3; ++y) {
    s.put(2, y, "\xBA", 0x1B);
    s.put(3, y, " SONG" + std::to_string(1000 + y) + ".MOD  A title of a module ",
          y % 2 ? 0x1F : 0x1E);
    s.put(cols - 3, y, "\xBA", 0x1B);
  }
  s.put(0, rows - 1, " Search Spec: *.MOD   F1 Help", 0x70);
  return s;
}

TEST(Terminal, RealTerminfoEntriesSendNoPaddingAndLittleForAChange) {
  const std::vector<std::string> types =
      known_types({"xterm-256color", "screen", "linux", "vt100", "vt102", "rxvt-unicode"});
  if (types.size() < 4) GTEST_SKIP() << "the host's terminfo lacks most of the common types";
  for (const std::string& type : types) {
    SCOPED_TRACE(type);
    StringSink sink;
    Terminal terminal(type.c_str(), {80, 25}, &sink);
    Cells log(80, 25);
    log.put(0, 0, "Sonapick", 0x1F);
    log.put(0, 1, "Scanning...Found: 3", 0x03);
    terminal.show(log.cells.data(), log.cols, log.rows, 0, 2);
    terminal.enter_full_screen();
    Cells list = list_screen(80, 25);
    sink.text.clear();
    terminal.show(list.cells.data(), list.cols, list.rows, 0, 24);
    const size_t full_redraw = sink.text.size();
    EXPECT_LT(full_redraw, 80u * 25u) << "a full redraw";
    std::string all = sink.text;

    // The highlight bar moves onto row 5: one row's attributes.
    for (int x = 3; x < 77; ++x) list.cells[5 * 80 + x].attr = 0x70;
    sink.text.clear();
    terminal.show(list.cells.data(), list.cols, list.rows, 0, 24);
    EXPECT_NE(sink.text.find("SONG1005.MOD  A title of a module"), std::string::npos);
    EXPECT_LT(sink.text.size(), 74u + 40u) << "a one-row change";
    all += sink.text;

    sink.text.clear();
    terminal.leave_full_screen();
    terminal.restore();
    all += sink.text;
    EXPECT_EQ(all.find("$<"), std::string::npos) << all;
  }
}

// Bit 7 of an attribute (a bright background) shows on every terminal with
// colours, also where there are only 8 of them.
TEST(Terminal, BrightBackgroundsShowEverywhere) {
  for (const char* type : {"linux", "xterm-256color", "screen"}) {
    SCOPED_TRACE(type);
    std::string sent[2];
    for (int bright = 0; bright < 2; ++bright) {
      StringSink sink;
      Terminal terminal(type, {10, 2}, &sink);
      if (!terminal.is_terminal()) GTEST_SKIP() << "no " << type << " entry on this host";
      terminal.enter_full_screen();
      Cells s(10, 2);
      s.put(0, 0, "x", bright ? 0x9F : 0x1F);
      sink.text.clear();
      terminal.show(s.cells.data(), s.cols, s.rows, 0, 1);
      sent[bright] = sink.text;
    }
    EXPECT_NE(sent[0], sent[1]);
  }
}

TEST(Terminal, DumbTerminalPrintsPlainly) {
  StringSink sink;
  Terminal terminal("dumb", {80, 25}, &sink);
  EXPECT_FALSE(terminal.is_terminal());
  Cells s(80, 25);
  s.put(0, 0, "Using Data File: A.DAT", 0x0E);
  terminal.show(s.cells.data(), s.cols, s.rows, 0, 1);
  EXPECT_EQ(sink.text, "Using Data File: A.DAT\n");
}

}  // namespace
}  // namespace sonapick
