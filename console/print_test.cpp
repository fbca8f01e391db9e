/*
 * Runs the console's text output against an in-memory device and checks the cells, attributes,
 * cursor and syncs it leaves behind. A test that needs another screen size calls attach before
 * printing; the others work on the fixture's 10x4 screen. Cell and device positions are 0-based
 * while gotoxy, wherex and wherey are 1-based, so expected numbers for the same spot differ by
 * one.
 */
#include <string>

#include "console/console.h"
#include "console/control_codes.h"
#include "console/test_screen.h"

namespace sonapick {
namespace {

using Rows = std::vector<std::string>;
using testing::ConsoleTest;

// There is no init() call here: the first putch has to read the size and start cursor itself.
// Device position (2, 1) is column 3, row 2, so after the A the cursor is in column 4.
TEST_F(ConsoleTest, FirstPutchInitialisesWithDeviceGeometry) {
  attach(12, 3);
  device().start_cursor = {2, 1};
  console().putch('A');
  EXPECT_EQ(console().info().cols, 12);
  EXPECT_EQ(console().info().rows, 3);
  EXPECT_EQ(cell(2, 1), (Cell{'A', 0x07}));
  EXPECT_EQ(screen().wherex(), 4);
  EXPECT_EQ(screen().wherey(), 2);
}

TEST_F(ConsoleTest, MessageCodesColourLinesAndBell) {
  std::string tap;
  set_tap(&tap);
  std::string message = ATTR_84 "Err" CC_BEL CC_LF ATTR_8F "ok";
  EXPECT_EQ(console().cputs(message.c_str()), 0);
  EXPECT_EQ(tap, message);
  EXPECT_EQ(text(), (Rows{"Err       ", "ok        ", "          ", "          "}));
  EXPECT_EQ(attrs(0).substr(0, 6), "040404");
  EXPECT_EQ(attrs(1).substr(0, 4), "0F0F");
  EXPECT_EQ(device().bells, 1);
  // cputs ends at a sync point: the device shows the cursor after "ok".
  EXPECT_EQ(device().shown_cursor.x, 2);
  EXPECT_EQ(device().shown_cursor.y, 1);
  EXPECT_EQ(device().shown, std::vector<Cell>(cells(), cells() + 40));
}

TEST_F(ConsoleTest, FormFeedClearsInTheCurrentAttributeThenResets) {
  // The form feed blanks the screen in 0x1F and only then returns the attribute to 0x07, so the x
  // differs from the blanks around it.
  console().cputs("abc" ATTR_9F CC_FF "x");
  EXPECT_EQ(text()[0], "x         ");
  EXPECT_EQ(cell(0, 0).attr, 0x07);
  EXPECT_EQ(cell(1, 0), (Cell{' ', 0x1F}));
  EXPECT_EQ(cell(9, 3), (Cell{' ', 0x1F}));
}

TEST_F(ConsoleTest, EmptyCputsStillSyncsTheCursor) {
  init();
  screen().gotoxy(4, 3);
  int before = device().show_count;
  console().cputs("");
  EXPECT_EQ(device().show_count, before + 1);
  EXPECT_EQ(device().shown_cursor.x, 3);
  EXPECT_EQ(device().shown_cursor.y, 2);
}

TEST_F(ConsoleTest, CprintfFormatsAndCountsCodeBytes) {
  // The return value counts bytes sent, not cells filled: four for the attribute code and four for
  // "n=07".
  EXPECT_EQ(console().cprintf(ATTR_8E "%s=%02hd", "n", static_cast<short>(7)), 4 + 4);
  EXPECT_EQ(text()[0], "n=07      ");
  EXPECT_EQ(cell(0, 0).attr, 0x0E);
}

TEST_F(ConsoleTest, CprintfCutsLongTextAtTheBuffer) {
  attach(80, 25);
  std::string tap;
  set_tap(&tap);
  std::string long_text(700, 'x');
  EXPECT_EQ(console().cprintf("%s", long_text.c_str()), 511);
  EXPECT_EQ(tap, std::string(511, 'x'));
}

TEST_F(ConsoleTest, SequenceSplitAcrossCallsCompletes) {
  console().cprintf("\x16\x01");
  // The literal is split because a hex escape takes every hex digit that follows, and "\x8CA"
  // would be one escape.
  console().cputs(
      "\x8C"
      "A");
  EXPECT_EQ(cell(0, 0), (Cell{'A', 0x0C}));
}

TEST_F(ConsoleTest, NewConsoleStartsAfresh) {
  console().cputs(
      "\x16\x01\x1E"
      "\x0E"
      "\x1b[3;3H\x1b[s"
      "\x16\x01");  // ends inside ^V ^A
  attach(10, 4);
  // Were the unfinished sequence still pending, it would swallow the A and B would land in column
  // 0. Instead A and B fill the first two cells, and the restored cursor puts C over A.
  console().cputs(
      "A\x0F"
      "B\x1b[u"
      "C");
  EXPECT_EQ(console().info().cols, 10);
  EXPECT_EQ(cell(0, 0), (Cell{'C', 0x00}));  // not taken as an attribute; SavedCursor (1, 1)
  EXPECT_EQ(cell(1, 0), (Cell{'B', 0x00}));  // SavedAttr back to 0
}

TEST_F(ConsoleTest, TextmodePublishesTheNewGeometry) {
  init();
  screen().textmode(0x55);
  EXPECT_EQ(console().info().cols, 132);
  EXPECT_EQ(console().info().rows, 25);
  screen().gotoxy(132, 25);
  screen().rawputch('x');
  EXPECT_EQ(cells()[24 * 132 - 1].ch, 'x');  // scrolled up from the bottom-right cell
}

TEST_F(ConsoleTest, BannerLines) {
  attach(40, 6);
  console().showbanner("Sonapick", "Melodrift", "1.71\xE0", "1995", "Corvane");
  Rows rows = text();
  // Bytes outside printable ASCII read back as dots, so the frame characters are checked by cell
  // below.
  EXPECT_EQ(rows[0].substr(0, 32), "..Sonapick. - Melodrift v1.71.  ");
  EXPECT_EQ(cell(0, 0), (Cell{0xC2, 0x08}));
  EXPECT_EQ(cell(1, 0), (Cell{0xAE, 0x1F}));
  EXPECT_EQ(cell(10, 0), (Cell{0xAF, 0x1F}));
  EXPECT_EQ(cell(12, 0).attr, 0x08);
  EXPECT_EQ(cell(14, 0).attr, 0x0F);
  EXPECT_EQ(cell(29, 0).ch, 0xE0);
  EXPECT_EQ(cell(0, 1), (Cell{0xB3, 0x08}));
  EXPECT_NE(rows[1].find("1995"), std::string::npos);
  EXPECT_NE(rows[1].find("Corvane"), std::string::npos);
  EXPECT_EQ(cell(0, 2), (Cell{0xC1, 0x08}));
  EXPECT_EQ(rows[2].substr(1, 19), "Written by Corvane.");
  for (int x = 0; x < 20; ++x) EXPECT_EQ(cell(x, 2).attr, 0x08) << x;  // dark grey throughout
  EXPECT_EQ(screen().wherex(), 1);
  EXPECT_EQ(screen().wherey(), 5);
}

TEST_F(ConsoleTest, BannerWithEmptyShortName) {
  attach(40, 6);
  console().showbanner("", "T", "1", "1995", "A");
  EXPECT_EQ(text()[0].substr(0, 10), "... - T v1");
  EXPECT_EQ(cell(1, 0).ch, 0xAE);
  EXPECT_EQ(cell(2, 0).ch, 0xAF);
}

}  // namespace
}  // namespace sonapick
