/*
 * Tests the screen driver directly, without the console's control codes, on small memory screens
 * whose whole contents can be written out as rows. Most tests build a Driver, fill it with
 * letters, perform one operation and compare the text, the cursor and the device's counters. The
 * tables build a new Driver for each case, so no case depends on the one before. Cursor calls,
 * movetext, gettext and puttext take 1-based coordinates; the block scrolls, at() and the device's
 * cursor are 0-based.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/test_screen.h"
#include "platform/terminal/memory_screen_device.h"

namespace sonapick {
namespace {

using Rows = std::vector<std::string>;

// A driver on its own cols x rows memory screen, initialised.
struct Driver {
  // attach resets the driver to its uninitialised state, and consoleinit then reads the size from
  // the device. In the other order the geometry would be that of the device attached before.
  Driver(int cols, int rows) : device(cols, rows) {
    screen.attach(&device);
    screen.consoleinit();
  }
  // Each cell its own letter, a, b, c ... row by row.
  void letters() {
    // Only the characters are set, so the attributes stay at Cell's default. The letters start
    // again at a after 26 cells; the 4x4 screens used here end at p, so each cell can be told
    // apart.
    std::vector<Cell> cells(screen.cols() * screen.rows());
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i].ch = static_cast<uint8_t>('a' + i % 26);
    screen.puttext(1, 1, screen.cols(), screen.rows(), cells.data());
  }
  Rows text() const { return testing::screen_text(screen.cells(), screen.cols(), screen.rows()); }
  // Takes 0-based coordinates, unlike gotoxy: at(0, 1) is the cell that gotoxy(1, 2) selects.
  Cell at(int x, int y) const { return screen.cells()[y * screen.cols() + x]; }
  void put(const std::string& s) { screen.rawcputs(s.c_str()); }

  // Declared before screen so that it is destroyed after it; the driver holds a plain pointer to
  // this device.
  MemoryScreenDevice device;
  Screen screen;
};

TEST(ScreenInit, GeometryAndCursorFromTheDevice) {
  MemoryScreenDevice device(20, 7);
  device.start_cursor = {3, 5};
  Screen screen;
  screen.attach(&device);
  // Set to something other than 0x07 so that the check below proves screeninit resets the
  // attribute.
  screen.textattr(0x1F);
  EXPECT_EQ(screen.screeninit(), 0);
  EXPECT_EQ(screen.cols(), 20);
  EXPECT_EQ(screen.rows(), 7);
  EXPECT_EQ(screen.wherex(), 4);
  EXPECT_EQ(screen.wherey(), 6);
  EXPECT_EQ(screen.getattr(), 0x07);
  screen.gotoxy(1, 1);
  // A second screeninit without screendone returns -1 before it touches anything. Had it run
  // again, the cursor would be back at the device's (4, 6).
  EXPECT_EQ(screen.screeninit(), -1);
  EXPECT_EQ(screen.wherex(), 1);  // nothing changed
}

TEST(ScreenInit, ScreendoneSyncsOncePerInitialisation) {
  Driver d(10, 3);
  d.screen.gotoxy(4, 2);
  int shows = d.device.show_count;
  d.screen.screendone();
  // The first call clears the initialised flag, so this one returns before it reaches synccursor.
  d.screen.screendone();
  EXPECT_EQ(d.device.show_count, shows + 1);
  EXPECT_EQ(d.device.shown_cursor.x, 3);
  EXPECT_EQ(d.device.shown_cursor.y, 1);
}

TEST(ScreenInit, TextmodeTakesTheNewGeometry) {
  Driver d(10, 3);
  d.screen.textattr(0x1F);
  // textmode runs screendone, then sets the mode, then runs consoleinit. Without the screendone,
  // screeninit would refuse to run and the size would stay 10x3.
  d.screen.textmode(0x54);
  EXPECT_EQ(d.device.modes, std::vector<uint8_t>{0x54});
  EXPECT_EQ(d.screen.cols(), 132);
  EXPECT_EQ(d.screen.rows(), 43);
  EXPECT_EQ(d.screen.getattr(), 0x07);
  EXPECT_TRUE(d.screen.initialised());
}

TEST(ScreenInit, SetvideomodeKeepsStateAndClearsUnlessBit7) {
  Driver d(4, 2);
  d.put("abcd");
  // Bit 7 of 0x83 asks to keep the contents; 0x03 lacks it and clears them. Neither call reads the
  // size again, so the driver still has 4 columns.
  d.screen.setvideomode(0x83);
  EXPECT_EQ(d.text(), (Rows{"abcd", "    "}));
  d.screen.setvideomode(0x03);
  EXPECT_EQ(d.text(), (Rows{"    ", "    "}));
  EXPECT_EQ(d.screen.cols(), 4);
  EXPECT_EQ(d.device.modes, (std::vector<uint8_t>{0x83, 0x03}));
}

// A synchronised move off the screen is refused: it returns -1, leaves the cursor at the (2, 2)
// set beforehand and shows nothing. An unsynchronised one is clamped, so (50, 9) on the 10x4
// screen becomes (10, 4).
TEST(ScreenCursor, Gotoxy) {
  struct Case {
    int x, y;
    bool sync;
    int result, wx, wy;
  } cases[] = {
      {0, 3, true, -1, 2, 2},
      {11, 3, true, -1, 2, 2},
      {5, 5, true, -1, 2, 2},
      {5, 0, true, -1, 2, 2},
      {10, 4, true, 0, 10, 4},
      {1, 1, true, 0, 1, 1},
      // Unsynchronised targets off the screen land on the nearest cell.
      {0, 0, false, 0, 1, 1},
      {50, 9, false, 0, 10, 4},
      {-3, 2, false, 0, 1, 2},
  };
  for (const Case& c : cases) {
    Driver d(10, 4);
    d.screen.gotoxy(2, 2);
    int shows = d.device.show_count;
    EXPECT_EQ(d.screen.gotoxy(c.x, c.y, c.sync), c.result) << c.x << "," << c.y;
    EXPECT_EQ(d.screen.wherex(), c.wx) << c.x << "," << c.y;
    EXPECT_EQ(d.screen.wherey(), c.wy) << c.x << "," << c.y;
    // The condition adds 1 only for a synchronised move that succeeded.
    EXPECT_EQ(d.device.show_count, shows + (c.sync && c.result == 0)) << c.x << "," << c.y;
  }
}

// The cursor wraps as soon as the last column is written, not at the next character. That is why a
// full row followed by LF skips a row: WXYZ already leaves the cursor in row 2, and LF takes it to
// row 3. In the wrap case X and Y fill columns 3 and 4, Z goes to column 1 of row 2, and the
// cursor ends at (2, 2).
TEST(ScreenOutput, Rawputch) {
  struct Case {
    const char* name;
    int x, y;  // 1-based start
    std::string bytes;
    Rows rows;
    int wx, wy, scrolls;
  } cases[] = {
      {"bottom-right cell scrolls", 4, 3, "Z", {"efgh", "ijkZ", "    "}, 1, 3, 1},
      {"full row then LF leaves an empty row", 1, 1, "WXYZ\n", {"WXYZ", "efgh", "ijkl"}, 1, 3, 0},
      {"LF keeps the column", 2, 1, "\nQ", {"abcd", "eQgh", "ijkl"}, 3, 2, 0},
      {"LF at the bottom scrolls", 3, 3, "\n", {"efgh", "ijkl", "    "}, 3, 3, 1},
      {"CR alone never scrolls", 3, 3, "\r", {"abcd", "efgh", "ijkl"}, 1, 3, 0},
      {"BS at column 1 does nothing", 1, 2, "\b", {"abcd", "efgh", "ijkl"}, 1, 2, 0},
      {"BS moves without erasing", 3, 2, "\b\b\b", {"abcd", "efgh", "ijkl"}, 1, 2, 0},
      {"NUL does nothing", 2, 2, std::string(1, '\0'), {"abcd", "efgh", "ijkl"}, 2, 2, 0},
      {"TAB FF VT are glyphs", 1, 1, "\t\f\v", {"...d", "efgh", "ijkl"}, 4, 1, 0},
      {"wrap to the next row", 3, 1, "XYZ", {"abXY", "Zfgh", "ijkl"}, 2, 2, 0},
  };
  for (const Case& c : cases) {
    Driver d(4, 3);
    d.letters();
    d.screen.gotoxy(c.x, c.y);
    int shows = d.device.show_count;
    d.put(c.bytes);
    EXPECT_EQ(d.text(), c.rows) << c.name;
    EXPECT_EQ(d.screen.wherex(), c.wx) << c.name;
    EXPECT_EQ(d.screen.wherey(), c.wy) << c.name;
    EXPECT_EQ(d.device.scroll_count, c.scrolls) << c.name;
    EXPECT_EQ(d.device.show_count, shows) << c.name << ": raw output never syncs";
  }
}

TEST(ScreenOutput, ScrollBlanksInTheCurrentAttribute) {
  Driver d(3, 2);
  d.screen.textattr(0x4E);
  // Six characters fill the 3x2 screen, and the wrap after f scrolls at once, leaving def on top
  // and a blank row in 0x4E.
  d.put("abcdef");
  EXPECT_EQ(d.text(), (Rows{"def", "   "}));
  EXPECT_EQ(d.at(0, 1), (Cell{' ', 0x4E}));
  EXPECT_EQ(d.at(0, 0), (Cell{'d', 0x4E}));
}

// With one row there is nothing to move up, so a scroll only blanks the row. It happens once when
// c wraps past the last column and once for the LF.
TEST(ScreenOutput, OneRowScreenScrollsToABlankRow) {
  Driver d(3, 1);
  d.put("abc");
  EXPECT_EQ(d.text(), (Rows{"   "}));
  d.put("xy\n");
  EXPECT_EQ(d.text(), (Rows{"   "}));
  EXPECT_EQ(d.device.scroll_count, 2);
}

TEST(ScreenOutput, BellRingsWithoutMoving) {
  Driver d(4, 3);
  d.screen.gotoxy(2, 2);
  d.put("\a");
  EXPECT_EQ(d.device.bells, 1);
  EXPECT_EQ(d.screen.wherex(), 2);
  EXPECT_EQ(d.text()[1], "    ");
}

TEST(ScreenOutput, InsertModeShiftsTheRowRight) {
  Driver d(4, 3);
  d.letters();
  d.screen.setinsert(true);
  d.screen.gotoxy(2, 1);
  // X turns abcd into aXbc and Y turns that into aXYb; what is pushed past the last column is
  // lost, not carried to the next row.
  d.put("XY");
  EXPECT_EQ(d.text()[0], "aXYb");
  d.screen.gotoxy(4, 2);
  d.put("Z");  // in the last column nothing moves
  EXPECT_EQ(d.text()[1], "efgZ");
}

// clreol includes the cursor's cell and clrbol stops just before it, so from column 3 they leave
// "ab  " and "  cd". delchar pulls the rest of the row left and blanks the last cell.
TEST(ScreenClear, RowClearsAndDelchar) {
  struct Case {
    const char* name;
    int x;
    void (Screen::*op)();
    std::string row;
  } cases[] = {
      {"clreol", 3, &Screen::clreol, "ab  "},
      {"clreol at the last column", 4, &Screen::clreol, "abc "},
      {"clrbol", 3, &Screen::clrbol, "  cd"},
      {"clrbol at column 1", 1, &Screen::clrbol, "abcd"},
      {"delchar", 2, &Screen::delchar, "acd "},
      {"delchar at the last column", 4, &Screen::delchar, "abc "},
  };
  for (const Case& c : cases) {
    Driver d(4, 2);
    d.letters();
    d.screen.textattr(0x30);
    d.screen.gotoxy(c.x, 1);
    (d.screen.*c.op)();
    EXPECT_EQ(d.text()[0], c.row) << c.name;
    EXPECT_EQ(d.text()[1], "efgh") << c.name;
    EXPECT_EQ(d.screen.wherex(), c.x) << c.name;
    for (int x = 0; x < 4; ++x) {
      // Only cells blanked by the operation are checked, since the remaining letters keep the
      // attribute they were drawn with.
      if (d.at(x, 0).ch == ' ') {
        EXPECT_EQ(d.at(x, 0).attr, 0x30) << c.name;
      }
    }
  }
}

TEST(ScreenClear, ClrscrUsesTheAttributeBeforeTheCall) {
  Driver d(4, 2);
  d.letters();
  d.screen.gotoxy(3, 2);
  d.screen.textattr(0x1F);
  // The fill uses the attribute set before the call, 0x1F; the argument 7 becomes current only
  // afterwards. The cursor goes home with a sync, so the device sees it at (0, 0).
  d.screen.clrscr(7);
  EXPECT_EQ(d.text(), (Rows{"    ", "    "}));
  EXPECT_EQ(d.at(3, 1), (Cell{' ', 0x1F}));
  EXPECT_EQ(d.screen.getattr(), 0x07);
  EXPECT_EQ(d.device.shown_cursor.x, 0);
  EXPECT_EQ(d.device.shown_cursor.y, 0);
}

// The scroll arguments are count, attribute, left, top, right, bottom. The named block itself
// moves, so scrollup writes over the rows above top; scrolling the whole screen up by one
// therefore names rows 1 to 3, not 0 to 3. The vacated rows are blanked even when the count is too
// large for anything to move, as with scrolldown by 9. The overlapping moves depend on row order:
// moving down must copy the lowest row first, or abcd would appear three times.
TEST(ScreenBlocks, ScrollsAndMovetext) {
  struct Case {
    const char* name;
    void (*op)(Screen&);
    Rows rows;
  } cases[] = {
      {"scrollup whole screen",
       [](Screen& s) { s.scrollup(1, 7, 0, 1, 3, 3); },
       {"efgh", "ijkl", "mnop", "    "}},
      {"scrollup inner block by 2",
       [](Screen& s) { s.scrollup(2, 7, 1, 2, 2, 3); },
       {"ajkd", "enoh", "i  l", "m  p"}},
      {"scrollup by 0",
       [](Screen& s) { s.scrollup(0, 7, 0, 1, 3, 3); },
       {"abcd", "efgh", "ijkl", "mnop"}},
      {"scrolldown",
       [](Screen& s) { s.scrolldown(1, 7, 0, 0, 3, 2); },
       {"    ", "abcd", "efgh", "ijkl"}},
      {"scrollup off the top is clipped",
       [](Screen& s) { s.scrollup(3, 7, 0, 1, 3, 3); },
       {"mnop", "    ", "    ", "    "}},
      {"scrollup block past the edges",
       [](Screen& s) { s.scrollup(1, 7, 2, 2, 200, 200); },
       {"abcd", "efkl", "ijop", "mn  "}},
      {"scrolldown off the bottom",
       [](Screen& s) { s.scrolldown(9, 7, 0, 1, 255, 255); },
       {"abcd", "    ", "    ", "    "}},
      {"movetext down, overlapping",
       [](Screen& s) { s.movetext(1, 1, 4, 2, 1, 2); },
       {"abcd", "abcd", "efgh", "mnop"}},
      {"movetext up, overlapping",
       [](Screen& s) { s.movetext(1, 2, 4, 4, 1, 1); },
       {"efgh", "ijkl", "mnop", "mnop"}},
      {"movetext right within a row",
       [](Screen& s) { s.movetext(1, 1, 3, 1, 2, 1); },
       {"aabc", "efgh", "ijkl", "mnop"}},
      {"movetext 0 counts as 1",
       [](Screen& s) { s.movetext(0, 0, 1, 1, 4, 4); },
       {"abcd", "efgh", "ijkl", "mnoa"}},
      {"movetext destination clipped",
       [](Screen& s) { s.movetext(1, 1, 4, 4, 3, 3); },
       {"abcd", "efgh", "ijab", "mnef"}},
      {"movetext source clipped",
       [](Screen& s) { s.movetext(3, 3, 90, 90, 1, 1); },
       {"klcd", "opgh", "ijkl", "mnop"}},
  };
  for (const Case& c : cases) {
    Driver d(4, 4);
    d.letters();
    c.op(d.screen);
    EXPECT_EQ(d.text(), c.rows) << c.name;
  }
}

TEST(ScreenBlocks, ScrollBlanksTakeTheirOwnAttribute) {
  Driver d(2, 2);
  // The blank row takes the attribute passed in, and the driver's current attribute stays 0x07.
  d.screen.scrollup(1, 0x5A, 0, 1, 1, 1);
  EXPECT_EQ(d.at(1, 1), (Cell{' ', 0x5A}));
  EXPECT_EQ(d.screen.getattr(), 0x07);
}

TEST(ScreenRects, GettextAndPuttext) {
  Driver d(4, 3);
  d.letters();
  Cell buf[12];
  // Fills the buffer before a read so that any slot gettext leaves alone can be recognised.
  Cell mark{'#', 0x99};
  auto reset = [&] {
    for (Cell& c : buf) c = mark;
  };

  reset();
  // Left 5 is beyond right 4, so the rectangle is empty and nothing is copied, yet the result is
  // still 1.
  EXPECT_EQ(d.screen.gettext(5, 3, 4, 3, buf), 1);
  EXPECT_EQ(buf[0], mark);

  reset();
  EXPECT_EQ(d.screen.gettext(0, 0, 1, 1, buf), 1);
  EXPECT_EQ(buf[0].ch, 'a');
  EXPECT_EQ(buf[1], mark);

  // Right and bottom edges of 0 count as 1 as well.
  reset();
  EXPECT_EQ(d.screen.gettext(1, 1, 0, 0, buf), 1);
  EXPECT_EQ(buf[0].ch, 'a');
  EXPECT_EQ(buf[1], mark);
  Cell star{'*', 0x4E};
  EXPECT_EQ(d.screen.puttext(0, 0, 0, 0, &star), 1);
  EXPECT_EQ(d.at(0, 0), star);
  // Puts back the letter a, still held in buf[0], so that the later comparisons see the original
  // screen.
  d.screen.puttext(1, 1, 1, 1, buf);

  reset();
  d.screen.gettext(2, 2, 3, 3, buf);
  EXPECT_EQ(std::string({char(buf[0].ch), char(buf[1].ch), char(buf[2].ch), char(buf[3].ch)}),
            "fgjk");

  // Partly off the screen: the buffer keeps the rectangle's layout and the
  // cells off the screen are neither read nor written.
  reset();
  // The rectangle is 3 cells wide and starts at g, so its second row begins at buf[3]. Column 5
  // and row 4 lie off the 4x3 screen, which leaves buf[2], buf[5] and buf[6] holding the mark.
  d.screen.gettext(3, 2, 5, 4, buf);
  EXPECT_EQ(buf[0].ch, 'g');
  EXPECT_EQ(buf[1].ch, 'h');
  EXPECT_EQ(buf[2], mark);
  EXPECT_EQ(buf[3].ch, 'k');
  EXPECT_EQ(buf[5], mark);
  EXPECT_EQ(buf[6], mark);
  // Changing only the attributes lets the write back show which cells it reached while the text
  // stays the same.
  for (Cell& c : buf) c.attr = 0x70;
  EXPECT_EQ(d.screen.puttext(3, 2, 5, 4, buf), 1);
  EXPECT_EQ(d.text(), (Rows{"abcd", "efgh", "ijkl"}));
  EXPECT_EQ(d.at(2, 1).attr, 0x70);
  EXPECT_EQ(d.at(3, 2).attr, 0x70);
  EXPECT_EQ(d.at(1, 1).attr, 0x07);
}

TEST(ScreenKeys, PollAndGet) {
  Driver d(4, 3);
  EXPECT_EQ(d.screen.pollkey(), 0);
  d.device.keys = {0x1C0D};
  EXPECT_EQ(d.screen.pollkey(), 0x1C0D);
  EXPECT_TRUE(d.device.keys.empty());

  // getkey syncs first and drops a zero key word instead of returning it.
  struct ZeroThenKey : MemoryScreenDevice {
    using MemoryScreenDevice::MemoryScreenDevice;
    // Returns 0 for the first two waits and a key on the third, so getkey has to loop twice before
    // it returns.
    uint16_t wait_key() override { return waits++ < 2 ? 0 : 0x3B00; }
    int waits = 0;
  } device(4, 3);
  Screen screen;
  screen.attach(&device);
  screen.consoleinit();
  screen.gotoxy(3, 2);
  EXPECT_EQ(screen.getkey(), 0x3B00);
  EXPECT_EQ(device.shown_cursor.x, 2);
  EXPECT_EQ(device.shown_cursor.y, 1);
}

}  // namespace
}  // namespace sonapick
