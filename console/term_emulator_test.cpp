/*
 * Feeds byte strings to the interpreter over a memory screen and compares the cells, cursor and
 * attribute that result. Most tests walk a table of cases and build a fresh Term for each one, so
 * no state leaks from case to case. The remaining tests look at cell attributes, the switches, and
 * the depth and output limits of repeat patterns, where the device's count of cursor updates
 * serves as a measure of work done.
 */
#include "console/term_emulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/test_screen.h"
#include "platform/terminal/memory_screen_device.h"

namespace sonapick {
namespace {

using namespace std::string_literals;
using Rows = std::vector<std::string>;

// An interpreter over its own memory screen, initialised, cursor at (1, 1).
struct Term {
  Term(int cols, int rows) : device(cols, rows), emulator(screen) {
    screen.attach(&device);
    screen.consoleinit();
    emulator.reset();
  }
  // Each cell its own letter, a, b, c ... row by row.
  void letters() {
    // Only ch is filled in; the attribute stays at the default of Cell, which AreaAttributes
    // expects to be 0x07.
    std::vector<Cell> cells(screen.cols() * screen.rows());
    // The letters start again after z, so each is unique only on screens of up to 26 cells, such
    // as the 6x4 used here.
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i].ch = static_cast<uint8_t>('a' + i % 26);
    screen.puttext(1, 1, screen.cols(), screen.rows(), cells.data());
  }
  // Goes through put(), not print(), so the bytes may hold NULs and no cursor sync is added at the
  // end. The hardware cursor then moves only when a command moves it.
  void feed(const std::string& bytes) {
    for (char c : bytes) emulator.put(static_cast<uint8_t>(c));
  }
  // Rows without their trailing blanks.
  Rows text() const {
    // Control bytes come back as '.', which is why the expected rows show ESC and other codes as
    // dots.
    Rows rows = testing::screen_text(screen.cells(), screen.cols(), screen.rows());
    // For a blank row find_last_not_of() gives npos, and npos + 1 is 0, so the whole row is
    // erased. Blanks written at a row's end cannot be told from untouched cells.
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    return rows;
  }
  // Counts from 0, unlike wherex() and gotoxy(): the cell at cursor position (2, 2) is at(1, 1).
  Cell at(int x, int y) const { return screen.cells()[y * screen.cols() + x]; }

  // The order of these members matters: emulator binds a reference to screen in the constructor,
  // so screen must be declared before it.
  MemoryScreenDevice device;
  Screen screen;
  TermEmulator emulator;
};

// Shared by the text and area tables.
struct TextCase {
  const char* name;
  // Literals with a NUL inside need the s suffix, or the string would end there. They are split
  // after a hex escape because the escape would swallow hex digits that follow, as in "\x03"
  // before "abc".
  std::string bytes;
  Rows rows;
  // Counted from 1, as the screen reports it.
  int x, y;  // the cursor afterwards
};

// The screen is 20x3, small enough that wrapping and scrolling show up in the expected rows.
TEST(TermEmulator, TextAndRepeats) {
  // In the overflow case 40 ones are stored, the 41st triggers the display and is dropped, and X
  // is plain text: 2 + 40 + 1 = 43 characters, filling two rows of 20 and leaving 3. In the
  // wrapping tab, column 17 gets 6 blanks, 3 on each row. In the control-byte case the LF inside
  // the shown text moves down without returning to column 1.
  const TextCase cases[] = {
      {"tab from column 0", "\tX", {"       X", "", ""}, 9, 1},
      {"tab from column 5", "abcde\tX", {"abcde  X", "", ""}, 9, 1},
      {"tab from column 6", "abcdef\tX", {"abcdef         X", "", ""}, 17, 1},
      {"tab wraps at the row end", "abcdefghijklmnopq\tX", {"abcdefghijklmnopq", "   X", ""}, 5, 2},
      {"LF is a new line", "ab\ncd", {"ab", "cd", ""}, 3, 2},
      {"LF at the bottom scrolls", "a\nb\nc\nd", {"b", "c", "d"}, 2, 3},
      {"CR returns without a new line", "abc\rX", {"Xbc", "", ""}, 2, 1},
      {"SO is silent, 10h 11h 1Ah are glyphs", "\x0E\x10\x11\x1A", {"...", "", ""}, 4, 1},
      {"repeat char", "\x19*\x05", {"*****", "", ""}, 6, 1},
      {"repeat char zero times", "\x19*\0Z"s, {"Z", "", ""}, 2, 1},
      {"repeat char takes its parameters raw", "\x19\x16\x02", {"..", "", ""}, 3, 1},
      {"repeat pattern",
       "\x16\x19\x03"
       "abc"
       "\x02",
       {"abcabc", "", ""},
       7,
       1},
      {"empty repeat pattern", "\x16\x19\0\x04Z"s, {"Z", "", ""}, 2, 1},
      {"pattern cut at 24 bytes",
       "\x16\x19\x1A" + std::string(24, 'p') +
           "\x01"
           "qr",
       {std::string(20, 'p'), "ppppqr", ""},
       7,
       2},
      {"codes inside a pattern",
       "\x16\x19\x02"
       "a\n"
       "\x03",
       {"a", "a", ""},
       1,
       3},
      {"NUL ends a pattern early",
       "\x16\x19\x03"
       "a\0b\x02"s,
       {"aa", "", ""},
       3,
       1},
      {"repeat inside a pattern",
       "\x16\x19\x05"
       "\x16\x19\x01"
       "x"
       "\x03"
       "\x02"
       "Z",
       {"xxxxxxZ", "", ""},
       8,
       1},
      {"repeated character inside a pattern",
       "\x16\x19\x04"
       "\x19-\x02|"
       "\x02",
       {"--|--|", "", ""},
       7,
       1},
      {"unsupported AVATAR commands are swallowed",
       "\x16\x0F"
       "a"
       "\x16\x1A"
       "b",
       {"ab", "", ""},
       3,
       1},
      {"ESC without [ is shown",
       "\x1b"
       "A",
       {".A", "", ""},
       3,
       1},
      {"unsupported final is shown", "\x1b[4h", {".[4h", "", ""}, 5, 1},
      {"n is accepted silently", "\x1b[6n", {"", "", ""}, 1, 1},
      {"41 parameter bytes overflow",
       "\x1b[" + std::string(41, '1') + "X",
       {".[" + std::string(18, '1'), std::string(20, '1'), "11X"},
       4,
       3},
      {"control bytes count as parameter text",
       "\x1b[\n\x07"
       "5z",
       {".[", "  5z", ""},
       5,
       2},
  };
  for (const TextCase& c : cases) {
    Term t(20, 3);
    t.feed(c.bytes);
    EXPECT_EQ(t.text(), c.rows) << c.name;
    EXPECT_EQ(t.screen.wherex(), c.x) << c.name;
    EXPECT_EQ(t.screen.wherey(), c.y) << c.name;
    // Catches a sequence that took too few bytes and is still waiting, even when the screen
    // already looks right.
    EXPECT_TRUE(t.emulator.idle()) << c.name;
  }
}

// The expected rows show the neighbours of an area too, so a write outside it fails the case. In
// the insert case X and Y push "ef" off the row, ^V ^A ends insert mode, and Z then replaces b,
// giving aXYZcd.
TEST(TermEmulator, Areas) {
  // 6x4 letters:  abcdef / ghijkl / mnopqr / stuvwx
  const TextCase cases[] = {
      {"^V ^L clears h+1 rows of w",
       "\x16\x08\x02\x02"
       "\x16\x0C\x1E\x01\x03",
       {"abcdef", "g   kl", "m   qr", "stuvwx"},
       2,
       2},
      {"^V ^M fills",
       "\x16\x08\x02\x02"
       "\x16\x0D\x1E"
       "*"
       "\0\x02"s,
       {"abcdef", "g**jkl", "mnopqr", "stuvwx"},
       2,
       2},
      {"^V ^M with w = 0 writes nothing",
       "\x16\x0D\x1E"
       "*"
       "\x03\0"s,
       {"abcdef", "ghijkl", "mnopqr", "stuvwx"},
       1,
       1},
      {"clear clipped at the right edge",
       "\x16\x08\x01\x05"
       "\x16\x0C\x07\0\x09"s,
       {"abcd", "ghijkl", "mnopqr", "stuvwx"},
       5,
       1},
      {"clear clipped at the bottom",
       "\x16\x08\x03\x01"
       "\x16\x0C\x07\x05\x02",
       {"abcdef", "ghijkl", "  opqr", "  uvwx"},
       1,
       3},
      {"^V ^J scrolls up", "\x16\x0A\x01\0\x01\x05\x03"s, {"ghijkl", "mnopqr", "stuvwx", ""}, 1, 1},
      {"^V ^J past the screen is clipped",
       "\x16\x0A\x02\x03\0\xFF\xFF"s,
       {"abcpqr", "ghivwx", "mno", "stu"},
       1,
       1},
      {"^V ^K scrolls down", "\x16\x0B\x01\0\0\x05\x02"s, {"", "abcdef", "ghijkl", "mnopqr"}, 1, 1},
      {"^V ^K far past the screen",
       "\x16\x0B\xFF\xF0\xF0\xFF\xFF",
       {"abcdef", "ghijkl", "mnopqr", "stuvwx"},
       1,
       1},
      {"^V ^G",
       "\x16\x08\x01\x03"
       "\x16\x07",
       {"ab", "ghijkl", "mnopqr", "stuvwx"},
       3,
       1},
      {"^V ^N",
       "\x16\x08\x01\x02"
       "\x16\x0E",
       {"acdef", "ghijkl", "mnopqr", "stuvwx"},
       2,
       1},
      {"^V ^I inserts until the next command",
       "\x16\x08\x01\x02"
       "\x16\x09"
       "XY"
       "\x16\x01\x07"
       "Z",
       {"aXYZcd", "ghijkl", "mnopqr", "stuvwx"},
       5,
       1},
      {"^V ^L ends insert mode before it clears",
       "\x16\x08\x02\x02"
       "\x16\x09"
       "\x16\x0C\x1E\0\x02"
       "Z"s,
       {"abcdef", "gZ jkl", "mnopqr", "stuvwx"},
       3,
       2},
      {"^Y and unsupported ^V commands keep insert mode",
       "\x16\x08\x01\x02"
       "\x16\x09"
       "\x19X\x02"
       "\x16\x0F"
       "Z",
       {"aXXZbc", "ghijkl", "mnopqr", "stuvwx"},
       5,
       1},
      {"ESC [ K", "\x1b[2;3H\x1b[K", {"abcdef", "gh", "mnopqr", "stuvwx"}, 3, 2},
      {"ESC [ 1 K", "\x1b[2;3H\x1b[1K", {"abcdef", "  ijkl", "mnopqr", "stuvwx"}, 3, 2},
      {"ESC [ 2 K", "\x1b[2;3H\x1b[2K", {"abcdef", "", "mnopqr", "stuvwx"}, 3, 2},
      {"ESC [ 3 K does nothing",
       "\x1b[2;3H\x1b[3K",
       {"abcdef", "ghijkl", "mnopqr", "stuvwx"},
       3,
       2},
      {"ESC [ J", "\x1b[2;3H\x1b[J", {"abcdef", "gh", "", ""}, 3, 2},
      {"ESC [ 1 J", "\x1b[2;3H\x1b[1J", {"", "  ijkl", "mnopqr", "stuvwx"}, 3, 2},
      {"ESC [ 2 J", "\x1b[2;3H\x1b[2J", {"", "", "", ""}, 1, 1},
      {"ESC [ 2 P", "\x1b[1;2H\x1b[2P", {"adef", "ghijkl", "mnopqr", "stuvwx"}, 2, 1},
      {"ESC [ P", "\x1b[1;2H\x1b[P", {"acdef", "ghijkl", "mnopqr", "stuvwx"}, 2, 1},
      {"ESC [ 0 P", "\x1b[1;2H\x1b[0P", {"abcdef", "ghijkl", "mnopqr", "stuvwx"}, 2, 1},
      {"ESC [ 999 P", "\x1b[1;2H\x1b[999P", {"a", "ghijkl", "mnopqr", "stuvwx"}, 2, 1},
  };
  for (const TextCase& c : cases) {
    Term t(6, 4);
    // Has to come before the bytes, and leaves the cursor at (1, 1), where several cases expect to
    // find it.
    t.letters();
    t.feed(c.bytes);
    EXPECT_EQ(t.text(), c.rows) << c.name;
    EXPECT_EQ(t.screen.wherex(), c.x) << c.name;
    EXPECT_EQ(t.screen.wherey(), c.y) << c.name;
    EXPECT_TRUE(t.emulator.idle()) << c.name;
  }
}

TEST(TermEmulator, AreaAttributes) {
  Term t(6, 4);
  t.letters();
  // Moves to row 2, column 2, clears 2 rows of 3 columns with 0x9E, and then writes Q at the
  // origin.
  t.feed(
      "\x16\x08\x02\x02"
      "\x16\x0C\x9E\x01\x03"
      "Q");
  EXPECT_EQ(t.at(1, 1), (Cell{'Q', 0x1E}));  // the area's attribute stays, bit 7 cleared
  // The far corner of the cleared area; the next check looks one column further right, where the
  // old letter and colour must remain.
  EXPECT_EQ(t.at(3, 2), (Cell{' ', 0x1E}));
  EXPECT_EQ(t.at(4, 2), (Cell{'q', 0x07}));
  // Still on the origin although Q has moved the logical cursor on, since a plain character does
  // not sync the hardware cursor.
  EXPECT_EQ(t.device.shown_cursor.x, 1);  // the hardware cursor follows to the origin
  t.feed(
      "\x1b[2;1H\x16\x01\x4F"
      "\x1b[K");
  // The last cell of the row: erasing fills with the attribute just set, not with the default.
  EXPECT_EQ(t.at(5, 1), (Cell{' ', 0x4F}));
}

// Off-screen targets leave the cursor at (3, 3), while relative moves stop at the edge. 65537
// wraps to 1 and so moves from row 3 to row 2.
TEST(TermEmulator, CursorMoves) {
  // 10x5, every case starts at (3, 3).
  struct Case {
    const char* name;
    std::string bytes;
    int x, y;
  } cases[] = {
      {"^V ^C", "\x16\x03", 3, 2},
      {"^V ^D", "\x16\x04", 3, 4},
      {"^V ^E", "\x16\x05", 2, 3},
      {"^V ^F", "\x16\x06", 4, 3},
      {"^V ^C on row 1", "\x1b[1;3H\x16\x03", 3, 1},
      {"^V ^D on the last row", "\x1b[5;3H\x16\x04", 3, 5},
      {"^V ^E in column 1", "\x1b[3;1H\x16\x05", 1, 3},
      {"^V ^F in the last column", "\x1b[3;10H\x16\x06", 10, 3},
      {"^V ^H row then column", "\x16\x08\x02\x07", 7, 2},
      {"^V ^H off the screen", "\x16\x08\x06\x01", 3, 3},
      {"^V ^H row 0", "\x16\x08\0\x05"s, 3, 3},
      {"^V ^H column 255", "\x16\x08\x01\xFF", 3, 3},
      {"ESC [ r;c H", "\x1b[5;10H", 10, 5},
      {"ESC [ r;c f", "\x1b[5;10f", 10, 5},
      {"ESC [ H", "\x1b[H", 1, 1},
      {"ESC [ f", "\x1b[f", 1, 1},
      {"ESC [ r H", "\x1b[4H", 1, 4},
      {"ESC [ 0;0 H", "\x1b[0;0H", 3, 3},
      {"ESC [ ;5 H", "\x1b[;5H", 3, 3},
      {"ESC [ off the screen H", "\x1b[6;1H", 3, 3},
      {"ESC [ 100 A", "\x1b[100A", 3, 1},
      {"ESC [ 0 A", "\x1b[0A", 3, 3},
      {"ESC [ -1 A", "\x1b[-1A", 3, 3},
      {"ESC [ A", "\x1b[A", 3, 2},
      {"ESC [ 2 B", "\x1b[2B", 3, 5},
      {"ESC [ 9 B", "\x1b[9B", 3, 5},
      {"ESC [ 9 C", "\x1b[9C", 10, 3},
      {"ESC [ D", "\x1b[D", 2, 3},
      {"ESC [ 32767 D", "\x1b[32767D", 1, 3},
      {"ESC [ 65537 A wraps to 1", "\x1b[65537A", 3, 2},
      {"ESC [ s, moves, ESC [ u", "\x1b[s\x1b[5;9H\x1b[u", 3, 3},
      {"ESC [ u without ESC [ s", "\x1b[u", 1, 1},
  };
  for (const auto& c : cases) {
    Term t(10, 5);
    // The start position itself relies on ESC [ H, so if that breaks, nearly the whole table
    // fails.
    t.feed("\x1b[3;3H");
    t.feed(c.bytes);
    EXPECT_EQ(t.screen.wherex(), c.x) << c.name;
    EXPECT_EQ(t.screen.wherey(), c.y) << c.name;
    // The device counts from 0 and the screen from 1. In the cases that do not move, the position
    // left by the setup has to stand.
    EXPECT_EQ(t.device.shown_cursor.x, c.x - 1) << c.name << ": the hardware cursor follows";
    EXPECT_EQ(t.device.shown_cursor.y, c.y - 1) << c.name;
    // Five empty rows: a sequence that was shown as text instead of run would leave glyphs here.
    EXPECT_EQ(t.text(), Rows(5)) << c.name;
  }
}

// Cases that set no colour start from 0x07. With 0x1E set, ESC [ 5;7 m first gives 0x9E, and the
// swap then gives 0x88 | 0x60 | 0x01 = 0xE9. Codes 38, 39 and 48 lie just outside the colour
// ranges and must change nothing.
TEST(TermEmulator, Attributes) {
  struct Case {
    const char* name;
    std::string bytes;
    uint8_t attr;
  } cases[] = {
      {"^V ^A ^P x", "\x16\x01\x10\x83", 0x03},
      {"^V ^A x", "\x16\x01\x83", 0x03},
      {"^V ^A ^P ^P", "\x16\x01\x10\x10", 0x10},
      {"^V ^B",
       "\x16\x01\x1E"
       "\x16\x02",
       0x9E},
      {"^V ^A after ^V ^B clears bit 7",
       "\x16\x01\x1E"
       "\x16\x02"
       "\x16\x01\x1E",
       0x1E},
      {"SI without SO", "\x0F", 0x00},
      {"SO then SI",
       "\x16\x01\x1E"
       "\x0E"
       "\x16\x01\x07"
       "\x0F",
       0x1E},
      {"FF", "\x16\x01\x1E\x0C", 0x07},
      {"ESC [ m",
       "\x16\x01\x1E"
       "\x1b[m",
       0x07},
      {"ESC [ 0 m",
       "\x16\x01\x1E"
       "\x1b[0m",
       0x07},
      {"ESC [ 1;31 m", "\x1b[1;31m", 0x0C},
      {"ESC [ 3 m",
       "\x16\x01\x1E"
       "\x1b[3m",
       0x1E},
      {"ESC [ 2 m",
       "\x16\x01\x1F"
       "\x1b[2m",
       0x17},
      {"ESC [ 4 m",
       "\x16\x01\x1E"
       "\x1b[4m",
       0x19},
      {"ESC [ 5 m", "\x1b[5m", 0x87},
      {"ESC [ 7 m",
       "\x16\x01\x1E"
       "\x1b[7m",
       0x69},
      {"ESC [ 7 m keeps bits 3 and 7",
       "\x16\x01\x1E"
       "\x1b[5;7m",
       0xE9},
      {"ESC [ 8 m", "\x1b[8m", 0x00},
      {"ESC [ 44 m", "\x1b[44m", 0x17},
      {"ESC [ 41 m keeps bit 7", "\x1b[5;41m", 0xC7},
      {"ESC [ 42 m keeps the bit 7 of ^V ^B",
       "\x16\x01\x1E"
       "\x16\x02"
       "\x1b[42m",
       0xAE},
      {"ESC [ 36;41 m", "\x1b[36;41m", 0x43},
      {"ESC [ ;1 m",
       "\x16\x01\x1E"
       "\x1b[;1m",
       0x0F},
      {"ESC [ 1; m",
       "\x16\x01\x11"
       "\x1b[1;m",
       0x07},
      {"ESC [ 38 m, 39, 48, -1",
       "\x16\x01\x1E"
       "\x1b[38;39;48;-1m",
       0x1E},
      {"ESC [ leading blanks", "\x1b[ 1m", 0x0F},
      {"ESC [ 2 J",
       "\x16\x01\x1E"
       "\x1b[2J",
       0x07},
  };
  for (const auto& c : cases) {
    Term t(10, 3);
    t.feed(c.bytes);
    // Writing a character shows that the attribute reaches the cells, not just getattr().
    t.feed("A");
    EXPECT_EQ(t.screen.getattr(), c.attr) << c.name;
    // The cursor is one past the A and counts from 1, hence 2 off the column but 1 off the row.
    EXPECT_EQ(t.at(t.screen.wherex() - 2, t.screen.wherey() - 1), (Cell{'A', c.attr})) << c.name;
  }
}

TEST(TermEmulator, IntroducersAreGlyphsWhenSwitchedOff) {
  Term t(10, 3);
  // The switches come after Term's constructor, whose reset() turns both interpreters on.
  t.emulator.set_avatar(false);
  t.emulator.set_ansi(false);
  t.feed(
      "\x16\x01"
      "A\x19"
      "B\x1b[m");
  EXPECT_EQ(t.text()[0], "..A.B.[m");
  // Had ^V ^A still run, it would have taken the A as its parameter and set 0x41.
  EXPECT_EQ(t.screen.getattr(), 0x07);
}

// Patterns inside patterns: a few deep run, deeper ones are consumed, and
// what one pattern prints is bounded, also for a pattern that rebuilds itself.
TEST(TermEmulator, NestedRepeatPatternsAreBounded) {
  // A pattern of depth n prints "x" twice within a pattern of depth n - 1.
  const auto nested = [](int depth) {
    std::string pattern = "x";
    for (int d = 0; d < depth; ++d) {
      // Each level adds 4 bytes, so the pattern held at depth n has 4n - 3 bytes: 17 at depth 5.
      // Depth 7 would need 25, past kPatternCapacity, so a higher depth limit needs a different
      // pattern here.
      pattern = "\x16\x19" + std::string(1, static_cast<char>(pattern.size())) + pattern + "\x02";
    }
    return pattern;
  };
  for (int depth = 1; depth <= TermEmulator::kMaxRepeatDepth + 1; ++depth) {
    SCOPED_TRACE(depth);
    Term t(80, 3);
    t.feed(nested(depth) + "Z");
    // Each level doubles the output, up to 16 at depth 4. One level deeper the innermost pattern,
    // the only one that holds x, is dropped, so nothing but Z remains; Z also shows that no byte
    // of the pattern spilled out as text.
    const int shown = depth <= TermEmulator::kMaxRepeatDepth ? 1 << depth : 0;
    EXPECT_EQ(t.text()[0], std::string(shown, 'x') + "Z");
  }

  // 255 copies of a pattern that repeats a character 255 times, four deep:
  // far more than the budget.
  Term big(80, 25);
  // The budget runs out in the innermost loop: 8192 less 11 and 7 for the two outer copies leaves
  // 8174. Each inner copy costs 3 + 255, so 31 run in full and the next gets 173 characters, 8078
  // in all.
  std::string pattern = "\x19#\xFF";
  for (int d = 0; d < 3; ++d) {
    pattern = "\x16\x19" + std::string(1, static_cast<char>(pattern.size())) + pattern + "\xFF";
  }
  int written = 0;
  big.feed(pattern);
  // Counts what is still visible after scrolling, so it proves only that something was printed;
  // the bound is checked on the device.
  for (const std::string& row : big.text())
    written += static_cast<int>(std::count(row.begin(), row.end(), '#'));
  EXPECT_GT(written, 0);
  // Each copy syncs the cursor once and costs at least one byte, so the updates cannot outnumber
  // the budget.
  EXPECT_LE(big.device.show_count, TermEmulator::kRepeatBudget);

  // Without the bounds this pattern rebuilds itself for ever.
  Term self(20, 3);
  const int before = self.device.show_count;
  // The first copy opens a new pattern of length 3, the second supplies its three bytes, and the
  // 0x16 of the third is taken as its count, 22. The same pattern then starts again one level
  // deeper, until the depth limit drops it.
  self.feed(
      "\x16\x19\x03"
      "\x16\x19\x03"
      "\x04\0"s);
  EXPECT_GT(self.device.show_count, before);
  EXPECT_LE(self.device.show_count - before, TermEmulator::kRepeatBudget);
}

TEST(TermEmulator, RepeatPatternSyncsAfterEachCopy) {
  Term t(10, 3);
  // Taken after the setup, so cursor updates made while building the Term are left out.
  int shows = t.device.show_count;
  t.feed(
      "\x16\x19\x01"
      "x"
      "\x03");
  // One update per copy and none from the feeding itself, because print() syncs and put() does not
  // for plain characters.
  EXPECT_EQ(t.device.show_count, shows + 3);
  EXPECT_EQ(t.device.shown_cursor.x, 3);
}

}  // namespace
}  // namespace sonapick
