/*
 * Checks how one key after another changes a view and a catalogue, and which effect each step
 * hands back. The largest test runs a table of key sequences through BrowserStep and plays the
 * outer part's role for Del by calling RemoveDeletedEntry afterwards; smaller tests follow the
 * play list, the two halves of a deletion, a resize, the choice of screen and the tag operations.
 * Each test fills its own catalogue first and then makes a view for the same number of records,
 * because the steps index the catalogue by the view's cursor position.
 */
#include "browser/browser_keys.h"

#include <gtest/gtest.h>

#include <optional>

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
// With 16 rows per page, 20 records make two pages: positions 0 to 15 on the first and 16 to 19 on
// the second, which is why many cases use 20 records and start near 15 or 19.
constexpr int kRows = 25;

// One row of the table. The cases name only the fields that matter to them, and designated
// initialisers must follow the order of declaration, so a new field's place here decides where the
// cases can name it. A field left out is still checked against its default, except for order.
struct KeyCase {
  const char* name;
  int records = 0;                  // SONG0001.MOD ... SONG<records>.MOD
  std::vector<Entry> entries = {};  // instead of records
  std::vector<uint16_t> keys;
  int start = 0;  // the cursor's list position before the keys
  // After the keys:
  int page = 1;
  // Pages count from 1 and rows from 0, so the list position is (page - 1) * 16 + row: position 19
  // is page 2, row 3.
  int row = 0;
  std::string search = "";
  // Left out, it demands that no tag remains; this is how the cases for Enter, Alt-S and Del check
  // that the tags were dropped.
  std::vector<std::string> tags = {};   // by tag number, from 1
  // Optional rather than 0 for unset, since 0 is a real expectation: deleting the only record
  // leaves none.
  std::optional<int> count = {};        // RecordCount; unset: as many as at the start
  std::vector<std::string> order = {};  // the list from its first entry; empty: not checked
  BrowserCommand command = BrowserCommand::kNone;  // of the last key
  bool bell = false;                               // the last key rang the bell
  bool name_view = false;
};

// The name at a list position in the current order, or an empty string where the catalogue gives
// no record, so that a wrong position shows up as a failed comparison and not as a null
// dereference.
std::string NameAt(const Catalogue& c, int position) {
  const FileRecord* r = c.RecordAtPosition(static_cast<uint32_t>(position));
  return r ? r->FileName : "";
}

// The tagged entries' names by the tag numbers that their rows show; a
// number out of place is named instead.
std::vector<std::string> TagsByNumber(const Catalogue& c) {
  // One empty slot for each tag that the catalogue counts. An empty slot also marks a number that
  // no row has claimed yet.
  std::vector<std::string> tags(c.TagCount);
  // Goes through the rows and asks for each one's number instead of reading TagList, so the result
  // depends on the lookup by record as well as on the stored list.
  for (uint32_t position = 0; position < c.RecordCount; ++position) {
    const uint32_t record = c.OrderIndex[position];
    const uint32_t number = TagNumber(c, record);
    if (number == 0) continue;
    // The range test must come first, as it guards the index in the second test, which finds two
    // rows with the same number. With two tags, a row numbered 3 gives "tag number 3 out of
    // place".
    if (number > tags.size() || !tags[number - 1u].empty())
      return {"tag number " + std::to_string(number) + " out of place"};
    tags[number - 1u] = c.Record(record)->FileName;
  }
  // A number that no row shows leaves its slot empty, so a gap in the numbering fails the caller's
  // comparison too.
  return tags;
}

const uint16_t kDown = keys::kDown;
const uint16_t kUp = keys::kUp;
const uint16_t kSpace = keys::kSpace;

// Every case runs through the same loop at the end, on a catalogue and a view of its own, so no
// case depends on the one before it.
TEST(BrowserStep, KeySequences) {
  using K = BrowserCommand;
  // Three names share the prefix MO and differ in the third letter, so each typed or erased
  // character has a visible result: MO stands on row 1, MOD on row 2 and MOO on row 3.
  const std::vector<Entry> search_names = {
      {"ALPHA.MOD"}, {"MOBY.MOD"}, {"MODERN.MOD"}, {"MOON.MOD"}, {"ZED.MOD"}};
  // Extension order A, B, C; description order B, C, A.
  const std::vector<Entry> two_orders = {{.name = "A.MOD", .description = "zebra"},
                                         {.name = "B.MOD", .description = "apple"},
                                         {.name = "C.MOD", .description = "mango"}};
  // The DOS names and the names on disk begin differently.
  const std::vector<Entry> host_names = {{.name = "APPLE~1.MOD", .host_name = "zebra.mod"},
                                         {.name = "MOON~1.MOD", .host_name = "Apple.mod"},
                                         {.name = "ZEBRA~1.MOD"}};
  // Some cases sit on exact limits. Ctrl-End with 32 entries needs a page count of 2, which gives
  // row 32 - 16 - 1 = 15. In the case that untags the middle entry, three Spaces leave the cursor
  // on row 3, two Ups bring it to row 1, and the last Space untags SONG0002.MOD and moves to row
  // 2, while SONG0003.MOD goes from number 3 to 2. On a full search field an unbound key rings the
  // bell because the length is tested before the character; a resize is a bound action and never
  // gets there.
  const KeyCase cases[] = {
      {.name = "up on the first row of page 1",
       .records = 20,
       .keys = {kUp, keys::kKeypadUp, keys::kKeypadLeft, keys::kLeft},
       .page = 1,
       .row = 0},
      {.name = "down on the last entry",
       .records = 20,
       .keys = {kDown, keys::kKeypadDown, keys::kKeypadRight, keys::kRight},
       .start = 19,
       .page = 2,
       .row = 3},
      {.name = "down off a full page", .records = 20, .keys = {kDown}, .start = 15, .page = 2},
      {.name = "up off the first row of page 2",
       .records = 20,
       .keys = {kUp},
       .start = 16,
       .page = 1,
       .row = 15},
      {.name = "pgdn on the last page",
       .records = 20,
       .keys = {keys::kPgDn},
       .start = 18,
       .page = 2},
      {.name = "pgup on page 1", .records = 20, .keys = {keys::kKeypadPgUp}, .start = 5, .page = 1},
      {.name = "pgdn then pgup",
       .records = 40,
       .keys = {keys::kKeypadPgDn, keys::kPgDn, keys::kPgUp},
       .start = 3,
       .page = 2},
      {.name = "home", .records = 20, .keys = {keys::kHome}, .start = 7, .page = 1},
      {.name = "end on a last page of 3 entries",
       .records = 19,
       .keys = {keys::kEnd},
       .start = 16,
       .page = 2,
       .row = 2},
      {.name = "end on a full page",
       .records = 40,
       .keys = {keys::kKeypadEnd},
       .start = 17,
       .page = 2,
       .row = 15},
      {.name = "ctrl-end with 32 entries",
       .records = 32,
       .keys = {keys::kCtrlEnd},
       .page = 2,
       .row = 15},
      {.name = "ctrl-home", .records = 40, .keys = {keys::kCtrlKeypadHome}, .start = 37, .page = 1},
      {.name = "typing finds a name",
       .entries = search_names,
       .keys = {'m', 'o', 'd'},
       .row = 2,
       .search = "MOD"},
      {.name = "backspace widens the search",
       .entries = search_names,
       .keys = {'m', 'o', 'd', keys::kBackspace},
       .row = 1,
       .search = "MO"},
      {.name = "ctrl-backspace too",
       .entries = search_names,
       .keys = {'m', 'o', 'o', keys::kCtrlBackspace},
       .start = 4,
       .row = 1,
       .search = "MO"},
      {.name = "a cursor key empties the search",
       .entries = search_names,
       .keys = {'m', 'o', kDown},
       .row = 2},
      {.name = "an unbound key keeps the search",
       .entries = search_names,
       .keys = {'m', 'o', keys::kF1, keys::kTab},
       .row = 1,
       .search = "MO"},
      {.name = "after a cursor key the cursor stays",
       .entries = search_names,
       .keys = {'z', kUp, keys::kF1},
       .row = 3},
      {.name = "a resize keeps the search and the cursor",
       .entries = search_names,
       .keys = {'m', 'o', keys::kResize},
       .row = 1,
       .search = "MO"},
      {.name = "twelve characters fill the field",
       .records = 20,
       .keys = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'},
       .search = "ABCDEFGHIJKL"},
      {.name = "a thirteenth rings the bell",
       .records = 20,
       .keys = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm'},
       .search = "ABCDEFGHIJKL",
       .bell = true},
      {.name = "so does an unbound key on a full field",
       .records = 20,
       .keys = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', keys::kF1},
       .search = "ABCDEFGHIJKL",
       .bell = true},
      {.name = "but not a resize",
       .records = 20,
       .keys = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', keys::kResize},
       .search = "ABCDEFGHIJKL"},
      {.name = "space tags and moves down",
       .records = 20,
       .keys = {kSpace, kSpace},
       .row = 2,
       .tags = {"SONG0001.MOD", "SONG0002.MOD"}},
      {.name = "space on the last entry stays",
       .records = 20,
       .keys = {kSpace},
       .start = 19,
       .page = 2,
       .row = 3,
       .tags = {"SONG0020.MOD"}},
      {.name = "untagging renumbers the later tags",
       .records = 20,
       .keys = {kSpace, kSpace, kSpace, kUp, kUp, kSpace},
       .row = 2,
       .tags = {"SONG0001.MOD", "SONG0003.MOD"}},
      {.name = "untagging the first of four keeps the others' order, numbered 1 to 3",
       .records = 20,
       .keys = {kSpace, kSpace, kSpace, kSpace, keys::kHome, kSpace},
       .row = 1,
       .tags = {"SONG0002.MOD", "SONG0003.MOD", "SONG0004.MOD"}},
      {.name = "tags survive paging",
       .records = 40,
       .keys = {kSpace, keys::kPgDn, keys::kPgUp},
       .tags = {"SONG0001.MOD"}},
      {.name = "alt-s: the other order, from its first entry, no tags",
       .entries = two_orders,
       .keys = {kSpace, keys::kAltS},
       .start = 1,
       .order = {"B.MOD", "C.MOD", "A.MOD"}},
      {.name = "alt-s twice: extension order, first entry, no tags",
       .entries = two_orders,
       .keys = {kSpace, keys::kAltS, kDown, keys::kAltS},
       .start = 2,
       .order = {"A.MOD", "B.MOD", "C.MOD"}},
      {.name = "alt-n: the names on disk, the cursor where it was",
       .records = 20,
       .keys = {keys::kAltN},
       .start = 18,
       .page = 2,
       .row = 2,
       .name_view = true},
      {.name = "alt-n twice: the titles again; the search text goes",
       .entries = search_names,
       .keys = {'m', 'o', keys::kAltN, keys::kAltN},
       .row = 1},
      {.name = "alt-n keeps the tags and the order",
       .entries = two_orders,
       .keys = {keys::kAltS, kSpace, keys::kAltN},
       .row = 1,
       .tags = {"B.MOD"},
       .order = {"B.MOD", "C.MOD", "A.MOD"},
       .name_view = true},
      {.name = "the name view's search",
       .entries = search_names,
       .keys = {keys::kAltN, 'm', 'o', 'o'},
       .row = 3,
       .search = "MOO",
       .name_view = true},
      {.name = "the titles' search: the DOS names",
       .entries = host_names,
       .keys = {'z', 'e'},
       .row = 2,
       .search = "ZE"},
      {.name = "the name view's search: the names on disk, letters in either case",
       .entries = host_names,
       .keys = {keys::kAltN, 'z', 'e'},
       .search = "ZE",
       .name_view = true},
      {.name = "the name view's search: the DOS name where the name on disk is not known",
       .entries = host_names,
       .keys = {keys::kAltN, 'z', 'e', 'b', 'r', 'a', '~'},
       .row = 2,
       .search = "ZEBRA~",
       .name_view = true},
      {.name = "an empty list: alt-n switches", .keys = {keys::kAltN}, .name_view = true},
      {.name = "enter drops the tags",
       .records = 20,
       .keys = {kSpace, keys::kEnter},
       .row = 1,
       .command = K::kPlay},
      {.name = "alt-enter keeps them",
       .records = 20,
       .keys = {kSpace, keys::kAltEnter},
       .row = 1,
       .tags = {"SONG0001.MOD"},
       .command = K::kPlay},
      {.name = "alt with keypad enter keeps them",
       .records = 20,
       .keys = {kSpace, keys::kAltKeypadEnter},
       .row = 1,
       .tags = {"SONG0001.MOD"},
       .command = K::kPlay},
      {.name = "ctrl with keypad enter drops them",
       .records = 20,
       .keys = {kSpace, keys::kCtrlKeypadEnter},
       .row = 1,
       .command = K::kPlay},
      {.name = "the shell keeps the search text and tags",
       .entries = search_names,
       .keys = {kSpace, 'z', keys::kF10},
       .row = 4,
       .search = "Z",
       .tags = {"ALPHA.MOD"},
       .command = K::kShell},
      {.name = "alt-j and alt-f10 are the shell",
       .records = 20,
       .keys = {keys::kAltJ, keys::kAltF10},
       .command = K::kShell},
      {.name = "del keeps the place",
       .records = 20,
       .keys = {keys::kDel},
       .start = 4,
       .row = 4,
       .count = 19,
       .command = K::kDelete},
      {.name = "del of the only entry of the last page",
       .records = 17,
       .keys = {keys::kDel},
       .start = 16,
       .page = 1,
       .row = 15,
       .count = 16,
       .command = K::kDelete},
      {.name = "del drops the tags",
       .records = 20,
       .keys = {kSpace, keys::kKeypadDel},
       .row = 1,
       .count = 19,
       .command = K::kDelete},
      {.name = "del of the last entry of all",
       .records = 1,
       .keys = {keys::kDel},
       .count = 0,
       .command = K::kDelete},
      {.name = "an empty list: nothing acts",
       .keys = {kSpace, keys::kDel, keys::kEnd, keys::kCtrlEnd, kDown, keys::kEnter,
                keys::kAltEnter}},
      {.name = "an empty list: the search finds nothing", .keys = {'a'}, .search = "A"},
      {.name = "esc leaves",
       .records = 20,
       .keys = {keys::kEsc},
       .start = 3,
       .row = 3,
       .command = K::kLeave},
  };
  for (const KeyCase& c : cases) {
    // All cases share the assertions below, so a failure could not be told apart without the
    // case's name.
    SCOPED_TRACE(c.name);
    Catalogue catalogue;
    // A case with neither entries nor records gets Songs(0), the empty list.
    Fill(catalogue, c.entries.empty() ? Songs(c.records) : c.entries);
    // Kept from before the keys, as a deletion lowers RecordCount.
    const int records = catalogue.RecordCount;
    BrowserView view = MakeBrowserView(kCols, kRows, records);
    view.move_to(c.start);
    // Declared outside the key loop so that the last key's effect is still there for the checks.
    // Each step replaces it whole, so an earlier command or bell does not carry over.
    BrowserEffect effect;
    for (uint16_t key : c.keys) {
      // The removal has to follow before the next key, or that key would still find the entry.
      // With 17 records and Del at position 16, 16 are left on one page; position 16 is past the
      // end, so the cursor goes to page 1, row 15.
      effect = BrowserStep(view, catalogue, key);
      // As the browser does once the file has gone into a trash.
      if (effect.command == K::kDelete) RemoveDeletedEntry(view, catalogue, effect.position);
    }
    EXPECT_EQ(view.CurrentPage, c.page);
    EXPECT_EQ(view.CursorRow, c.row);
    EXPECT_EQ(view.SearchText, c.search);
    EXPECT_EQ(TagsByNumber(catalogue), c.tags);
    // Without an expected count, the keys must leave the number of records alone.
    EXPECT_EQ(catalogue.RecordCount, c.count.value_or(records));
    if (!c.order.empty()) {
      std::vector<std::string> order;
      for (uint32_t p = 0; p < catalogue.RecordCount; ++p)
        order.push_back(NameAt(catalogue, static_cast<int>(p)));
      EXPECT_EQ(order, c.order);
    }
    EXPECT_EQ(effect.command, c.command);
    EXPECT_EQ(effect.bell, c.bell);
    EXPECT_EQ(view.name_view, c.name_view);
    // Holds for every case, whatever its keys: the page count is stored in the view, so a step
    // that changes the number of records has to update it as well.
    EXPECT_EQ(view.PageCount, PageCountFor(catalogue.RecordCount, view.rows_per_page()));
    // The cursor must stand on an existing entry. An empty list is left out, since its cursor
    // rests at position 0, which is not below a count of 0.
    if (catalogue.RecordCount > 0) {
      EXPECT_LT(view.cursor_position(), catalogue.RecordCount);
    }
  }
}

// Covers both sources of a play list, and the difference between Enter and Alt-Enter in what
// happens to the tags afterwards.
TEST(BrowserStep, PlayListInTagOrderOrTheCursorEntry) {
  Catalogue catalogue;
  Fill(catalogue, Songs(5));
  BrowserView view = MakeBrowserView(kCols, kRows, 5);
  // Nothing tagged: the entry under the cursor.
  view.move_to(2);
  BrowserEffect effect = BrowserStep(view, catalogue, keys::kEnter);
  // Asserted, not just expected, because the next line reads element 0.
  ASSERT_EQ(effect.play_list.size(), 1u);
  EXPECT_STREQ(catalogue.Record(effect.play_list[0])->FileName, "SONG0003.MOD");
  EXPECT_FALSE(effect.keep_tags);
  // Tag Z, X, Y (positions 4, 0, 2), untag X: Z then Y.
  for (int p : {4, 0, 2, 0}) {
    // Set anew for each tag, as Space also moves the cursor down. The tag list grows to 4, 0, 2,
    // and the second visit to 0 takes it out, leaving 4, 2.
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
  // Enter copies the tags into the effect before it clears them, so the list is complete although
  // TagCount is 0 afterwards.
  EXPECT_EQ(again.play_list, effect.play_list);
  EXPECT_EQ(catalogue.TagCount, 0);
}

// Del names the entry; it stays, with the tags, until its file has gone.
TEST(BrowserStep, DeleteNamesTheEntryAndRemovesItOnlyAfterwards) {
  Catalogue catalogue;
  // B.MOD is in directory 1 so that its index differs from the effect's default of 0.
  Fill(catalogue, {{.name = "A.MOD"}, {.name = "B.MOD", .dir = 1}, {.name = "C.MOD"}});
  BrowserView view = MakeBrowserView(kCols, kRows, 3);
  // Sets up two things at once: A.MOD is tagged, and the cursor moves on to B.MOD at position 1,
  // the entry that Del will name.
  BrowserStep(view, catalogue, keys::kSpace);
  const BrowserEffect effect = BrowserStep(view, catalogue, keys::kDel);
  EXPECT_EQ(effect.command, BrowserCommand::kDelete);
  EXPECT_EQ(effect.position, 1);
  EXPECT_EQ(effect.dir_index, 1);
  EXPECT_EQ(effect.file_name, "B.MOD");
  // Between the two halves nothing may have changed: if the file cannot be put into a trash, the
  // outer part stops here and the entry has to be intact.
  EXPECT_EQ(catalogue.RecordCount, 3);
  EXPECT_EQ(NameAt(catalogue, 1), "B.MOD");
  EXPECT_EQ(catalogue.TagCount, 1);
  RemoveDeletedEntry(view, catalogue, effect.position);
  EXPECT_EQ(catalogue.RecordCount, 2);
  // C.MOD has moved up into the freed position, where the cursor still stands.
  EXPECT_EQ(NameAt(catalogue, 1), "C.MOD");
  EXPECT_EQ(catalogue.TagCount, 0);
}

// What must survive a resize is the list position; page and row are worked out again from the new
// page height.
TEST(ResizeView, KeepsTheCursorOnItsEntry) {
  BrowserView view = MakeBrowserView(kCols, kRows, 100);
  view.move_to(40);  // page 3, row 8 with 16 rows
  ResizeView(view, 132, 43, 100);
  // 34 rows per page.
  EXPECT_EQ(view.CurrentPage, 2);
  // Position 40 is one page of 34 and 6 more rows, hence page 2, row 6; 100 entries need 3 such
  // pages.
  EXPECT_EQ(view.CursorRow, 6);
  EXPECT_EQ(view.PageCount, 3);
  // Through a screen with no room for a row (72x9) and one too narrow.
  ResizeView(view, 72, 9, 100);
  // Two unusable sizes in a row: the position has to come through layouts that cannot show it, not
  // only through one.
  ResizeView(view, 60, 30, 100);
  EXPECT_EQ(ScreenFor(view), BrowserScreen::kTooSmall);
  ResizeView(view, kCols, kRows, 100);
  EXPECT_EQ(view.cursor_position(), 40);
  // 100 entries at 16 to a page fill 6 pages and start a seventh.
  EXPECT_EQ(view.PageCount, 7);
}

// The screens other than the list, and which screen takes a key.
TEST(ScreenStep, TheNoticeAndTheMessage) {
  // Shared by all the cases, which is sound only while their keys (Esc, Down and a resize) leave
  // the catalogue as it is. A case with Space, Del or Alt-S would need its own.
  Catalogue catalogue;
  Fill(catalogue, Songs(20));
  struct Case {
    const char* name;
    int cols;
    std::string message = "";
    uint16_t key;
    // After the key:
    BrowserCommand command = BrowserCommand::kNone;
    std::string message_left = "";
    // The same position that each view starts from, so a case that does not name one demands that
    // the cursor stays put.
    int position = 3;
  };
  const Case cases[] = {
      {.name = "the notice: esc leaves",
       .cols = 60,
       .key = keys::kEsc,
       .command = BrowserCommand::kLeave},
      {.name = "the notice: other keys do nothing", .cols = 60, .key = keys::kDown},
      {.name = "the notice before the message",
       .cols = 60,
       .message = "hello",
       .key = keys::kEsc,
       .command = BrowserCommand::kLeave,
       .message_left = "hello"},
      {.name = "a message: a key takes it, and only it",
       .cols = kCols,
       .message = "hello",
       .key = keys::kDown},
      {.name = "a message: esc only takes it",
       .cols = kCols,
       .message = "hello",
       .key = keys::kEsc},
      {.name = "a message: a resize leaves it",
       .cols = kCols,
       .message = "hello",
       .key = keys::kResize,
       .message_left = "hello"},
      {.name = "the list", .cols = kCols, .key = keys::kDown, .position = 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cursor is placed while the screen is still large enough; only then does the resize bring
    // in the case's width, where 60 columns is too narrow for the list.
    BrowserView view = MakeBrowserView(kCols, kRows, 20);
    view.move_to(3);
    ResizeView(view, c.cols, kRows, 20);
    view.message = c.message;
    const BrowserEffect effect = ScreenStep(view, catalogue, c.key);
    EXPECT_EQ(effect.command, c.command);
    // The notice wins over a waiting message and does not touch it, so "hello" is still there
    // after Esc and can be shown once the screen is large enough again.
    EXPECT_EQ(view.message, c.message_left);
    EXPECT_EQ(view.cursor_position(), c.position);
  }
}

// Tags are kept by record index and numbered from 1 in the order they were set: records 2, 0, 3
// get 1, 2, 3. Taking out record 0 closes the gap, so record 3 becomes number 2 and the third slot
// is free.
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
  EXPECT_EQ(catalogue.TagList[2], NoEntry);  // the vacated entry
  RemoveTag(catalogue, 1);                   // untagged: nothing changes
  EXPECT_EQ(catalogue.TagCount, 2);
  ClearTags(catalogue);
  EXPECT_EQ(catalogue.TagCount, 0);
  // Number 0 means untagged, so clearing has to reach the lookup by record as well as the count.
  EXPECT_EQ(TagNumber(catalogue, 2), 0);
}

}  // namespace
}  // namespace sonapick
