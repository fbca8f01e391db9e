#include "browser/browser_keys.h"

#include <gtest/gtest.h>

#include "browser/tag_list.h"
#include "browser/test_browser.h"
#include "platform/terminal/key_words.h"

namespace sonapick {
namespace {

using testing::Entry;
using testing::Fill;
using testing::Songs;

// A 80x25 screen: 16 rows per page.
constexpr int kCols = 80;
constexpr int kRows = 25;

struct KeyCase {
  const char* name;
  int records;  // SONG0001.MOD ... (ignored when names is set)
  std::vector<uint16_t> keys;
  int start = 0;  // the cursor's list position before the keys
  // After the keys:
  int page;
  int row;
  std::string search = "";
  std::vector<std::string> tags = {};  // in tag order
  int count = -1;                      // RecordCount; -1: records
  BrowserCommand last_command = BrowserCommand::kNone;
  bool bell = false;  // the last key rang the bell
  std::vector<std::string> names = {};
};

std::string NameAt(const Catalogue& c, int position) {
  const FileRecord* r = c.RecordAtPosition(static_cast<uint16_t>(position));
  return r ? r->FileName : "";
}

const uint16_t kDown = keys::kDown;
const uint16_t kUp = keys::kUp;

TEST(BrowserStep, KeySequences) {
  using K = BrowserCommand;
  const std::vector<std::string> search_names = {"ALPHA.MOD", "MOBY.MOD", "MODERN.MOD", "MOON.MOD",
                                                 "ZED.MOD"};
  const KeyCase cases[] = {
      {"up on the first row of page 1", 20, {kUp, 0x4800, 0x4B00, keys::kLeft}, 0, 1, 0},
      {"down on the last entry", 20, {kDown, 0x5000, 0x4D00, keys::kRight}, 19, 2, 3},
      {"down off a full page", 20, {kDown}, 15, 2, 0},
      {"up off the first row of page 2", 20, {kUp}, 16, 1, 15},
      {"pgdn on the last page", 20, {keys::kPgDn}, 18, 2, 0},
      {"pgup on page 1", 20, {0x4900}, 5, 1, 0},
      {"pgdn then pgup", 40, {0x5100, keys::kPgDn, keys::kPgUp}, 3, 2, 0},
      {"home", 20, {keys::kHome}, 7, 1, 0},
      {"end on a last page of 3 entries", 19, {keys::kEnd}, 16, 2, 2},
      {"end on a full page", 40, {0x4F00}, 17, 2, 15},
      {"ctrl-end with 32 entries", 32, {keys::kCtrlEnd}, 0, 2, 15},
      {"ctrl-home", 40, {0x7700}, 37, 1, 0},
      {"typing finds a name",
       0,
       {'m', 'o', 'd'},
       0,
       1,
       2,
       "MOD",
       {},
       -1,
       K::kNone,
       false,
       search_names},
      {"backspace widens the search",
       0,
       {'m', 'o', 'd', keys::kBackspace},
       0,
       1,
       1,
       "MO",
       {},
       -1,
       K::kNone,
       false,
       search_names},
      {"ctrl-backspace too",
       0,
       {'m', 'o', 'o', 0x0E7F},
       4,
       1,
       1,
       "MO",
       {},
       -1,
       K::kNone,
       false,
       search_names},
      {"a cursor key empties the search",
       0,
       {'m', 'o', kDown},
       0,
       1,
       2,
       "",
       {},
       -1,
       K::kNone,
       false,
       search_names},
      {"an unbound key keeps the search",
       0,
       {'m', 'o', 0x3B00, keys::kTab},
       0,
       1,
       1,
       "MO",
       {},
       -1,
       K::kNone,
       false,
       search_names},
      {"after a cursor key the cursor stays",
       0,
       {'z', kUp, 0x3B00},
       0,
       1,
       3,
       "",
       {},
       -1,
       K::kNone,
       false,
       search_names},
      {"twelve characters fill the field",
       20,
       {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'},
       0,
       1,
       0,
       "ABCDEFGHIJKL"},
      {"a thirteenth rings the bell",
       20,
       {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm'},
       0,
       1,
       0,
       "ABCDEFGHIJKL",
       {},
       -1,
       K::kNone,
       true},
      {"so does an unbound key on a full field",
       20,
       {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', keys::kF1},
       0,
       1,
       0,
       "ABCDEFGHIJKL",
       {},
       -1,
       K::kNone,
       true},
      {"space tags and moves down",
       20,
       {keys::kSpace, keys::kSpace},
       0,
       1,
       2,
       "",
       {"SONG0001.MOD", "SONG0002.MOD"}},
      {"space on the last entry stays", 20, {keys::kSpace}, 19, 2, 3, "", {"SONG0020.MOD"}},
      {"untagging renumbers the later tags",
       20,
       {keys::kSpace, keys::kSpace, keys::kSpace, kUp, kUp, keys::kSpace},
       0,
       1,
       2,
       "",
       {"SONG0001.MOD", "SONG0003.MOD"}},
      {"tags survive paging",
       40,
       {keys::kSpace, keys::kPgDn, keys::kPgUp},
       0,
       1,
       0,
       "",
       {"SONG0001.MOD"}},
      {"alt-s twice: extension order, first entry, no tags",
       20,
       {keys::kSpace, keys::kAltS, keys::kAltS},
       5,
       1,
       0,
       ""},
      {"enter drops the tags", 20, {keys::kSpace, keys::kEnter}, 0, 1, 1, "", {}, -1, K::kPlay},
      {"alt-enter keeps them",
       20,
       {keys::kSpace, keys::kAltEnter},
       0,
       1,
       1,
       "",
       {"SONG0001.MOD"},
       -1,
       K::kPlay},
      {"alt with keypad enter keeps them",
       20,
       {keys::kSpace, keys::kAltKeypadEnter},
       0,
       1,
       1,
       "",
       {"SONG0001.MOD"},
       -1,
       K::kPlay},
      {"ctrl with keypad enter drops them",
       20,
       {keys::kSpace, keys::kCtrlKeypadEnter},
       0,
       1,
       1,
       "",
       {},
       -1,
       K::kPlay},
      {"the shell keeps the search text and tags",
       0,
       {keys::kSpace, 'z', keys::kF10},
       0,
       1,
       4,
       "Z",
       {"ALPHA.MOD"},
       -1,
       K::kShell,
       false,
       search_names},
      {"alt-j and alt-f10 are the shell",
       20,
       {keys::kAltJ, keys::kAltF10},
       0,
       1,
       0,
       "",
       {},
       -1,
       K::kShell},
      {"del keeps the place", 20, {keys::kDel}, 4, 1, 4, "", {}, 19, K::kDelete},
      {"del of the only entry of the last page",
       17,
       {keys::kDel},
       16,
       1,
       15,
       "",
       {},
       16,
       K::kDelete},
      {"del drops the tags", 20, {keys::kSpace, 0x5300}, 0, 1, 1, "", {}, 19, K::kDelete},
      {"del of the last entry of all", 1, {keys::kDel}, 0, 1, 0, "", {}, 0, K::kDelete},
      {"an empty list: nothing acts",
       0,
       {keys::kSpace, keys::kDel, keys::kEnd, keys::kCtrlEnd, kDown, keys::kEnter, keys::kAltEnter},
       0,
       1,
       0,
       "",
       {},
       0},
      {"an empty list: the search finds nothing", 0, {'a'}, 0, 1, 0, "A", {}, 0},
      {"esc leaves", 20, {keys::kEsc}, 3, 1, 3, "", {}, -1, K::kLeave},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Catalogue catalogue;
    if (!c.names.empty()) {
      std::vector<Entry> entries;
      for (const std::string& n : c.names) entries.push_back({n});
      Fill(catalogue, entries);
    } else {
      Fill(catalogue, Songs(c.records));
    }
    BrowserView view = MakeBrowserView(kCols, kRows, catalogue.RecordCount);
    view.move_to(c.start);
    BrowserEffect effect;
    for (uint16_t key : c.keys) effect = BrowserStep(view, catalogue, key);
    EXPECT_EQ(view.CurrentPage, c.page);
    EXPECT_EQ(view.CursorRow, c.row);
    EXPECT_EQ(view.SearchText, c.search);
    std::vector<std::string> tags;
    for (int i = 0; i < catalogue.TagCount; ++i)
      tags.push_back(catalogue.Record(catalogue.TagList[static_cast<size_t>(i)])->FileName);
    EXPECT_EQ(tags, c.tags);
    EXPECT_EQ(catalogue.RecordCount,
              c.count < 0 ? static_cast<int>(catalogue.RecordCount) : c.count);
    EXPECT_EQ(effect.command, c.last_command);
    EXPECT_EQ(effect.bell, c.bell);
    EXPECT_EQ(view.PageCount, PageCountFor(catalogue.RecordCount, view.rows_per_page()));
    if (catalogue.RecordCount > 0) {
      EXPECT_LT(view.cursor_position(), catalogue.RecordCount);
    }
  }
}

TEST(BrowserStep, PlayListInTagOrderOrTheCursorEntry) {
  Catalogue catalogue;
  Fill(catalogue, Songs(5));
  BrowserView view = MakeBrowserView(kCols, kRows, 5);
  // Nothing tagged: the entry under the cursor.
  view.move_to(2);
  BrowserEffect effect = BrowserStep(view, catalogue, keys::kEnter);
  ASSERT_EQ(effect.play_list.size(), 1u);
  EXPECT_STREQ(catalogue.Record(effect.play_list[0])->FileName, "SONG0003.MOD");
  EXPECT_FALSE(effect.keep_tags);
  // Tag Z, X, Y (positions 4, 0, 2), untag X: Z then Y.
  for (int p : {4, 0, 2, 0}) {
    view.move_to(p);
    BrowserStep(view, catalogue, keys::kSpace);
  }
  effect = BrowserStep(view, catalogue, keys::kAltEnter);
  std::vector<std::string> played;
  for (uint16_t r : effect.play_list) played.push_back(catalogue.Record(r)->FileName);
  EXPECT_EQ(played, (std::vector<std::string>{"SONG0005.MOD", "SONG0003.MOD"}));
  EXPECT_TRUE(effect.keep_tags);
  // A second play with Enter plays the same list and drops it.
  BrowserEffect again = BrowserStep(view, catalogue, keys::kEnter);
  EXPECT_EQ(again.play_list, effect.play_list);
  EXPECT_EQ(catalogue.TagCount, 0);
}

TEST(BrowserStep, DeleteNamesTheRemovedFile) {
  Catalogue catalogue;
  Fill(catalogue, {{"A.MOD", "", 0}, {"B.MOD", "", 1}, {"C.MOD", "", 0}});
  BrowserView view = MakeBrowserView(kCols, kRows, 3);
  view.move_to(1);
  const BrowserEffect effect = BrowserStep(view, catalogue, keys::kDel);
  EXPECT_EQ(effect.command, BrowserCommand::kDelete);
  EXPECT_EQ(effect.dir_index, 1);
  EXPECT_EQ(effect.file_name, "B.MOD");
  EXPECT_EQ(NameAt(catalogue, 1), "C.MOD");
  EXPECT_EQ(view.drawn_page, NoPageDrawn);
}

TEST(BrowserStep, ResizeKeepsTheEntry) {
  Catalogue catalogue;
  Fill(catalogue, Songs(100));
  BrowserView view = MakeBrowserView(kCols, kRows, 100);
  view.move_to(40);                      // page 3, row 8 with 16 rows
  view = MakeBrowserView(132, 43, 100);  // 34 rows per page
  KeepCursorEntry(view, 40, 100);
  EXPECT_EQ(view.CurrentPage, 2);
  EXPECT_EQ(view.CursorRow, 6);
  EXPECT_EQ(view.PageCount, 3);
}

TEST(TagList, Operations) {
  Catalogue catalogue;
  Fill(catalogue, Songs(4));
  ToggleTag(catalogue, 2);
  ToggleTag(catalogue, 0);
  ToggleTag(catalogue, 3);
  EXPECT_EQ(TagNumber(catalogue, 2), 1);
  EXPECT_EQ(TagNumber(catalogue, 3), 3);
  RemoveTag(catalogue, 0);
  EXPECT_EQ(TagNumber(catalogue, 3), 2);
  EXPECT_EQ(catalogue.TagList[2], 0);  // the vacated entry
  RemoveTag(catalogue, 1);             // untagged: nothing changes
  EXPECT_EQ(catalogue.TagCount, 2);
  ClearTags(catalogue);
  EXPECT_EQ(catalogue.TagCount, 0);
  EXPECT_EQ(TagNumber(catalogue, 2), 0);
}

}  // namespace
}  // namespace sonapick
