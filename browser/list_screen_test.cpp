#include "browser/list_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "browser/tag_list.h"
#include "browser/test_browser.h"
#include "console/test_screen.h"

namespace sonapick {
namespace {

using testing::DumpScreen;
using testing::Entry;
using testing::Fill;
using testing::Songs;

// One list screen on a memory device, drawn as the browser draws it at start.
struct Drawn {
  Drawn(int cols, int rows, const std::vector<Entry>& entries,
        std::vector<std::string> dir_list = {"/music/mods", "/music/wav"})
      : device(cols, rows), console(&device), dirs(std::move(dir_list)) {
    Fill(catalogue, entries);
    console.screen().consoleinit();
    view = MakeBrowserView(cols, rows, catalogue.RecordCount);
  }
  ListScreen screen() { return ListScreen(console.screen(), catalogue, dirs, view); }
  // Draws and shows, as the browser's key wait does.
  void draw() {
    screen().Draw();
    console.screen().synccursor();
  }
  Cell at(int x, int y) const {  // 1-based
    return console.cells()[(y - 1) * view.cols + (x - 1)];
  }
  std::string text(int x, int y, int n) const {
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(at(x + i, y).ch));
    return out;
  }
  std::vector<Cell> cells() const {
    return {console.cells(), console.cells() + view.cols * view.rows};
  }

  MemoryScreenDevice device;
  Console console;
  Catalogue catalogue;
  std::vector<std::string> dirs;
  BrowserView view;
};

TEST(ListScreen, WideLayoutColumns) {
  Drawn d(132, 25,
          {{.name = "BIG.WAV",
            .description = "huge",
            .dir = 1,
            .format = FormatId::Wave,
            .size_kb = 10000,
            .instruments = 0,
            .patterns = 0,
            .channels = 0},
           {.name = "EDGE.S3M",
            .description = "edge",
            .format = FormatId::S3m,
            .size_kb = 9999,
            .instruments = 99,
            .patterns = 120,
            .channels = 16}});
  d.draw();
  // The box from column 20 to 112 with its separators.
  EXPECT_EQ(d.at(20, 4).ch, 0xC9);
  EXPECT_EQ(d.at(112, 4).ch, 0xBB);
  for (int x : {27, 42, 86, 94, 100, 106}) EXPECT_EQ(d.at(x, 4).ch, 0xCB) << x;
  EXPECT_EQ(d.text(88, 3, 4), "Size");
  EXPECT_EQ(d.text(96, 3, 3), "Ins");
  EXPECT_EQ(d.text(102, 3, 3), "Pat");
  EXPECT_EQ(d.text(108, 3, 3), "Chn");
  // S3M sorts before WAV: row 5 EDGE.S3M, row 6 BIG.WAV.
  EXPECT_EQ(d.text(87, 5, 7), " 9999k ");
  EXPECT_EQ(d.text(95, 5, 5), "  99 ");
  EXPECT_EQ(d.text(101, 5, 5), " 120 ");
  EXPECT_EQ(d.text(107, 5, 5), "  16 ");
  EXPECT_EQ(d.text(87, 6, 7), "    9M ");
  EXPECT_EQ(d.text(107, 6, 5), " ??? ");
  // The format's name after "File Type: ".
  EXPECT_EQ(d.text(45, 23, 11), "File Type: ");
  EXPECT_EQ(d.text(56, 23, 23), FormatNameTable[FormatByte(FormatId::S3m)]);
  EXPECT_EQ(d.at(56, 23).attr, 0x0E);
}

TEST(ListScreen, HundredColumnsUseTheNarrowLayoutCentred) {
  Drawn d(100, 25, Songs(1));
  d.draw();
  // 100 / 2 - 66 / 2 = 17, and the right border is at 17 + 65 = 82. A width other than exactly 132
  // gets the narrow box.
  EXPECT_EQ(d.view.geometry.Left, 17);
  EXPECT_EQ(d.at(17, 4).ch, 0xC9);
  EXPECT_EQ(d.at(82, 4).ch, 0xBB);
}

TEST(ListScreen, AttributesByTagStateAndBar) {
  Drawn d(80, 25, Songs(3));
  ToggleTag(d.catalogue, d.catalogue.OrderIndex[0]);
  ToggleTag(d.catalogue, d.catalogue.OrderIndex[1]);
  d.draw();
  // Row 5 (cursor, tagged): 0x1E across, separators kept.
  for (int x = 8; x <= 71; ++x) {
    const uint8_t want = (x == 14 || x == 29) ? 0x08 : 0x1E;
    EXPECT_EQ(d.at(x, 5).attr, want) << x;
  }
  // Row 6 (tagged, away from the bar): 0x3E, 0x3F, 0x3E; tag number 2.
  EXPECT_EQ(d.text(8, 6, 6), "    2 ");
  EXPECT_EQ(d.at(8, 6).attr, 0x3E);
  EXPECT_EQ(d.at(15, 6).attr, 0x3F);
  EXPECT_EQ(d.at(30, 6).attr, 0x3E);
  // Row 7 (untagged): 0x0E, 0x03, 0x0B.
  EXPECT_EQ(d.at(8, 7).attr, 0x0E);
  EXPECT_EQ(d.at(15, 7).attr, 0x03);
  EXPECT_EQ(d.at(30, 7).attr, 0x0B);
  // The bar gone elsewhere gives the row its tagged attributes back.
  d.view.move_to(2);
  d.draw();
  EXPECT_EQ(d.at(8, 5).attr, 0x3E);
  EXPECT_EQ(d.at(15, 5).attr, 0x3F);
  EXPECT_EQ(d.at(30, 5).attr, 0x3E);
  EXPECT_EQ(d.at(72, 5).attr, 0x08);
}

TEST(ListScreen, ControlBytesInTitlesAreGlyphs) {
  Drawn d(80, 25, {{.name = "CTRL.MOD", .description = "A\rB\nC\bD\aE\x1B[2J"}});
  d.draw();
  EXPECT_EQ(d.text(31, 5, 13), "A\rB\nC\bD\aE\x1B[2J");
  EXPECT_EQ(d.device.bells, 0);
  EXPECT_EQ(d.at(30, 6).ch, ' ');  // nothing spilled into the next row
}

TEST(ListScreen, FitGlyphsKeepsBothEndsOfALongName) {
  struct Case {
    const char* glyphs;
    size_t width;
    const char* shown;
  } const cases[] = {
      {"short.mod", 12, "short.mod"},
      {"exactly twelve", 14, "exactly twelve"},
      // A third of the room for the end, less the gap.
      {"Purple Motion - Space Debris (remix 2).mod", 21, "Purple Motio...2).mod"},
      {"abcdefghij", 6, "abcdef"},  // no room for a gap and both ends
      {"abcdefghij", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fit_glyphs(host_glyphs(c.glyphs), c.width), host_glyphs(c.shown)) << c.glyphs;
}

TEST(ListScreen, AMessageIsHostTextInGlyphs) {
  Drawn d(80, 25, Songs(1));
  d.view.message = "Gel\xC3\xB6scht: \xC3\x84rger.mod \xE2\x9C\x93\x1B[2J";
  d.draw();
  EXPECT_EQ(d.text(1, 24, 26), "Gel\x94scht: \x8Erger.mod ??[2J ");
  EXPECT_EQ(d.device.shown_cursor.x, 25);  // 0-based: after the message
}

// Whole screens against their golden dumps (SONAPICK_UPDATE_GOLDEN=1 writes
// them anew), and the visible cursor after the search text.
struct GoldenCase {
  const char* file;
  int cols;
  int rows;
  int records = 0;                  // Songs(records), with some odd fields...
  std::vector<Entry> entries = {};  // ...or these
  std::vector<int> tagged_positions;
  int cursor_position;
  const char* search;
  bool name_view = false;
  CellPos shown_cursor;  // 0-based
};

// A collection as users name their files: long names, names beyond ASCII
// and beyond code page 437, a tab, and one whose name on disk is not known.
// Extension order: the MODs by DOS name, then the S3M.
std::vector<Entry> LongNames() {
  return {
      {.name = "SPACE~TB.MOD", .host_name = "Space Debris.mod", .description = "space debris"},
      {.name = "PURPL~R1.MOD",
       .host_name = "Purple Motion - Remix 1.mod",
       .description = "remix",
       .channels = 8},
      {.name = "PURPL~R2.MOD",
       .host_name = "Purple Motion - Remix 2.mod",
       .description = "remix",
       .channels = 8},
      {.name = "MSIKF~QX.S3M",
       .host_name = "M\xC3\xBCsik f\xC3\xBCr Alle.s3m",
       .description = "f\x81r alle",
       .format = FormatId::S3m},
      {.name = "NIGHT~9Z.MOD", .host_name = "\xE5\xA4\x9C - night.mod", .description = "night"},
      {.name = "LDZZI~4Q.MOD",
       .host_name = "\xC5\x81\xC3\xB3"
                    "d\xC5\xBA \xE2\x80\x93 Zima\xCC\x81 \xE2\x80\x98"
                    "99\xE2\x80\x99.mod",
       .description = "lodz"},
      {.name = "AVERY~01.MOD",
       .host_name = "A very long name that goes on past the title column and the status row "
                    "- final mix (2024 remaster).mod",
       .description = "the long one",
       .size_kb = 2000},
      {.name = "SONG.MOD", .description = "no name on disk known"},
      {.name = "TABHE~7K.MOD", .host_name = "tab\there.mod", .description = "tab"},
  };
}

TEST(ListScreen, GoldenScreens) {
  const GoldenCase cases[] = {
      {.file = "narrow_80x25.txt",
       .cols = 80,
       .rows = 25,
       .records = 20,
       .tagged_positions = {1, 4},
       .cursor_position = 1,
       .search = "SONG",
       .shown_cursor = {.x = 21, .y = 22}},
      {.file = "narrow_100x25_last_page.txt",
       .cols = 100,
       .rows = 25,
       .records = 20,
       .tagged_positions = {17},
       .cursor_position = 18,
       .search = "",
       .shown_cursor = {.x = 27, .y = 22}},
      {.file = "wide_132x25.txt",
       .cols = 132,
       .rows = 25,
       .records = 5,
       .tagged_positions = {0},
       .cursor_position = 3,
       .search = "",
       .shown_cursor = {.x = 30, .y = 22}},
      {.file = "long_names_80x25.txt",
       .cols = 80,
       .rows = 25,
       .entries = LongNames(),
       .tagged_positions = {2},
       .cursor_position = 1,
       .search = "",
       .shown_cursor = {.x = 17, .y = 22}},
      {.file = "long_names_name_view_132x25.txt",
       .cols = 132,
       .rows = 25,
       .entries = LongNames(),
       .tagged_positions = {0, 3},
       .cursor_position = 8,
       .search = "",
       .name_view = true,
       .shown_cursor = {.x = 30, .y = 22}},
  };
  const bool update = std::getenv("SONAPICK_UPDATE_GOLDEN") != nullptr;
  for (const GoldenCase& c : cases) {
    std::vector<Entry> entries = c.entries;
    if (entries.empty()) {
      entries = Songs(c.records);
      entries[0].size_kb = 9999;
      entries[1].size_kb = 10000;
      entries[2].channels = 0;
      entries[3].dir = 1;
      entries[3].format = FormatId::Wave;
    }
    Drawn d(c.cols, c.rows, entries);
    for (int p : c.tagged_positions) ToggleTag(d.catalogue, d.catalogue.OrderIndex[p]);
    d.view.move_to(c.cursor_position);
    d.view.SearchText = c.search;
    d.view.name_view = c.name_view;
    d.draw();
    const std::string dump = DumpScreen(d.cells(), c.cols, c.rows);
    if (update) testing::WriteGolden(c.file, dump);
    EXPECT_EQ(dump, testing::ReadGolden(c.file)) << c.file;
    EXPECT_EQ(d.device.shown_cursor.x, c.shown_cursor.x) << c.file;
    EXPECT_EQ(d.device.shown_cursor.y, c.shown_cursor.y) << c.file;
  }
}

TEST(ListScreen, TooSmallScreenNotice) {
  Drawn d(60, 8, Songs(2));
  d.draw();
  EXPECT_EQ(d.text(1, 1, 17), "Screen too small:");
  EXPECT_EQ(d.text(1, 2, 20), "60x8, needs 72x10.  ");
}

}  // namespace
}  // namespace sonapick
