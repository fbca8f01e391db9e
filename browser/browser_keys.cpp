#include "browser/browser_keys.h"

#include "browser/tag_list.h"
#include "catalogue/ordering.h"
#include "platform/terminal/key_words.h"

namespace sonapick {
namespace {

enum class Action {
  kUp,
  kDown,
  kPageUp,
  kPageDown,
  kPageFirst,
  kPageLast,
  kListFirst,
  kListLast,
  kSwitchOrder,
  kSwitchNames,
  kTag,
  kDelete,
  kPlay,
  kPlayKeepTags,
  kShell,
  kLeave,
  kResize,  // not a key: the outer part has laid the view out for the new size
  kSearch,  // any other key: the search text
};

struct KeyBinding {
  uint16_t key;
  Action action;
};

// Each key's several key words: the cursor block's, the numeric keypad's,
// and the terminal's variants of Enter.
constexpr KeyBinding kKeyTable[] = {
    {keys::kUp, Action::kUp},
    {keys::kKeypadUp, Action::kUp},
    {keys::kLeft, Action::kUp},
    {keys::kKeypadLeft, Action::kUp},
    {keys::kDown, Action::kDown},
    {keys::kKeypadDown, Action::kDown},
    {keys::kRight, Action::kDown},
    {keys::kKeypadRight, Action::kDown},
    {keys::kPgUp, Action::kPageUp},
    {keys::kKeypadPgUp, Action::kPageUp},
    {keys::kPgDn, Action::kPageDown},
    {keys::kKeypadPgDn, Action::kPageDown},
    {keys::kHome, Action::kPageFirst},
    {keys::kKeypadHome, Action::kPageFirst},
    {keys::kEnd, Action::kPageLast},
    {keys::kKeypadEnd, Action::kPageLast},
    {keys::kCtrlHome, Action::kListFirst},
    {keys::kCtrlKeypadHome, Action::kListFirst},
    {keys::kCtrlEnd, Action::kListLast},
    {keys::kCtrlKeypadEnd, Action::kListLast},
    {keys::kAltS, Action::kSwitchOrder},
    {keys::kAltN, Action::kSwitchNames},
    {keys::kSpace, Action::kTag},
    {keys::kDel, Action::kDelete},
    {keys::kKeypadDel, Action::kDelete},
    {keys::kEnter, Action::kPlay},
    {keys::kCtrlEnter, Action::kPlay},
    {keys::kKeypadEnter, Action::kPlay},
    {keys::kCtrlKeypadEnter, Action::kPlay},
    {keys::kAltEnter, Action::kPlayKeepTags},
    {keys::kAltKeypadEnter, Action::kPlayKeepTags},
    {keys::kF10, Action::kShell},
    {keys::kAltF10, Action::kShell},
    {keys::kAltJ, Action::kShell},
    {keys::kEsc, Action::kLeave},
    {keys::kResize, Action::kResize},
};

Action ActionFor(uint16_t key) {
  for (const KeyBinding& binding : kKeyTable)
    if (binding.key == key) return binding.action;
  return Action::kSearch;
}

// The row of the last entry on the last page.
uint16_t LastRowOfList(const BrowserView& view, int records) {
  // With 16 rows per page, 19 entries on 2 pages give 19 - 16 - 1 = 2, and 32 entries give 15.
  // Needs at least one entry and a PageCount that matches records.
  return static_cast<uint16_t>(records - (view.PageCount - 1) * view.rows_per_page() - 1);
}

void MoveCursor(BrowserView& view, Action action, int records) {
  const int n = view.rows_per_page();
  // Handled first because LastRowOfList has no valid row for an empty list: with one page it would
  // compute -1, which wraps to 65535 as uint16_t.
  if (records == 0) {
    // Nothing to stand on: the first row of the first page.
    view.CurrentPage = 1;
    view.CursorRow = 0;
    return;
  }
  switch (action) {
    case Action::kUp:
      if (view.CursorRow > 0) {
        --view.CursorRow;
      } else if (view.CurrentPage > 1) {
        --view.CurrentPage;
        view.CursorRow = static_cast<uint16_t>(n - 1);
      }
      break;
    case Action::kDown:
      // Steps first and corrects afterwards: on a last page of 4 entries (20 in all), row 3
      // becomes row 4, position 20, and the check below takes it back to row 3.
      if (view.CursorRow + 1 < n) {
        ++view.CursorRow;
      } else if (view.CurrentPage + 1 <= view.PageCount) {
        ++view.CurrentPage;
        view.CursorRow = 0;
      }
      // The cursor never leaves the last entry.
      if (view.cursor_position() >= records) --view.CursorRow;
      break;
    case Action::kPageUp:
      if (view.CurrentPage > 1) --view.CurrentPage;
      view.CursorRow = 0;
      break;
    // On the last page only the row changes, so the key still goes to the first row there.
    case Action::kPageDown:
      if (view.CurrentPage < view.PageCount) ++view.CurrentPage;
      view.CursorRow = 0;
      break;
    case Action::kPageFirst:
      view.CursorRow = 0;
      break;
    case Action::kPageLast:
      // Only the last page can be partly filled; on the others the bottom row holds an entry.
      view.CursorRow = view.CurrentPage == view.PageCount ? LastRowOfList(view, records)
                                                          : static_cast<uint16_t>(n - 1);
      break;
    case Action::kListFirst:
      view.CurrentPage = 1;
      view.CursorRow = 0;
      break;
    case Action::kListLast:
      view.CurrentPage = view.PageCount;
      view.CursorRow = LastRowOfList(view, records);
      break;
    default:
      break;
  }
}

void EditSearch(BrowserView& view, const Catalogue& catalogue, uint16_t key,
                BrowserEffect& effect) {
  const auto c = static_cast<uint8_t>(key & 0xFF);
  std::string& text = view.SearchText;
  if (c == 0x08 || c == 0x7F) {
    if (!text.empty()) text.pop_back();
  } else if (text.size() >= MaxSearchText) {
    effect.bell = true;
  } else if (c > 0x20 && c < 0x7F) {
    text.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c));
  }
  if (text.empty()) return;
  // The names that the title column shows.
  view.move_to(view.name_view ? FindByHostName(catalogue, text)
                              : FindByName(catalogue, text.c_str()));
}

// The other order, from its first entry; the tags go with the old order.
void SwitchOrder(BrowserView& view, Catalogue& catalogue) {
  catalogue.ResetViews();
  catalogue.SortMode = catalogue.SortMode == ExtensionOrder ? DescriptionOrder : ExtensionOrder;
  SortCatalogue(catalogue);
  MoveCursor(view, Action::kListFirst, catalogue.RecordCount);
}

// Names the entry at the cursor's position, whose file is to go: the entry
// itself goes only once its file has (RemoveDeletedEntry).
BrowserEffect DeleteEntry(const Catalogue& catalogue, int position) {
  BrowserEffect effect;
  const uint32_t record = catalogue.OrderIndex[static_cast<size_t>(position)];
  const FileRecord* doomed = catalogue.Record(record);
  effect.command = BrowserCommand::kDelete;
  effect.position = position;
  effect.dir_index = doomed->DirIndex;
  effect.file_name = doomed->FileName;
  effect.host_name = catalogue.host_name(record);
  return effect;
}

// Plays the tagged entries in tag order, else the cursor's record.
BrowserEffect PlayEntries(Catalogue& catalogue, uint32_t record, bool keep_tags) {
  BrowserEffect effect;
  effect.command = BrowserCommand::kPlay;
  effect.keep_tags = keep_tags;
  if (catalogue.TagCount == 0) {
    effect.play_list.push_back(record);
  } else {
    effect.play_list.assign(catalogue.TagList.begin(),
                            catalogue.TagList.begin() + catalogue.TagCount);
  }
  if (!keep_tags) ClearTags(catalogue);
  return effect;
}

}  // namespace

BrowserEffect BrowserStep(BrowserView& view, Catalogue& catalogue, uint16_t key) {
  BrowserEffect effect;
  const int records = catalogue.RecordCount;
  const int position = view.cursor_position();
  const uint32_t record = catalogue.OrderIndex[static_cast<size_t>(position)];
  const Action action = ActionFor(key);
  switch (action) {
    // These keep the search text.
    case Action::kSearch:
      EditSearch(view, catalogue, key, effect);
      return effect;
    case Action::kShell:
      effect.command = BrowserCommand::kShell;
      return effect;
    case Action::kLeave:
      effect.command = BrowserCommand::kLeave;
      return effect;
    case Action::kResize:
      return effect;
    // These need an entry.
    case Action::kTag:
      if (record == NoEntry) return effect;
      ToggleTag(catalogue, record);
      MoveCursor(view, Action::kDown, records);
      break;
    case Action::kDelete:
      if (record == NoEntry) return effect;
      effect = DeleteEntry(catalogue, position);
      break;
    case Action::kPlay:
    case Action::kPlayKeepTags:
      if (record == NoEntry && catalogue.TagCount == 0) return effect;
      effect = PlayEntries(catalogue, record, action == Action::kPlayKeepTags);
      break;
    case Action::kSwitchOrder:
      SwitchOrder(view, catalogue);
      break;
    case Action::kSwitchNames:
      // The cursor stays; the search text was matched against the other names.
      view.name_view = !view.name_view;
      break;
    default:
      MoveCursor(view, action, records);
      break;
  }
  view.SearchText.clear();
  return effect;
}

void RemoveDeletedEntry(BrowserView& view, Catalogue& catalogue, int position) {
  RemoveEntry(catalogue, static_cast<uint32_t>(position));
  const int left = catalogue.RecordCount;
  view.PageCount = PageCountFor(left, view.rows_per_page());
  // The cursor stays on the entry that moved into the removed one's place,
  // or goes to the new last one.
  if (position >= left) MoveCursor(view, Action::kListLast, left);
}

BrowserEffect TooSmallStep(uint16_t key) {
  BrowserEffect effect;
  if (key == keys::kEsc) effect.command = BrowserCommand::kLeave;
  return effect;
}

void MessageStep(BrowserView& view, uint16_t key) {
  if (key != keys::kResize) view.message.clear();
}

BrowserEffect ScreenStep(BrowserView& view, Catalogue& catalogue, uint16_t key) {
  switch (ScreenFor(view)) {
    case BrowserScreen::kTooSmall:
      return TooSmallStep(key);
    case BrowserScreen::kMessage:
      MessageStep(view, key);
      return {};
    case BrowserScreen::kList:
      break;
  }
  return BrowserStep(view, catalogue, key);
}

}  // namespace sonapick
