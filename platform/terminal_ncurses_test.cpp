#include "platform/terminal_ncurses.h"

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

}  // namespace
}  // namespace sonapick
