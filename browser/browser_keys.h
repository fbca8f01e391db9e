// The browser's key handling as pure steps, one for each of its screens: the
// view, the catalogue and one key word in; the changed view and catalogue
// and what is left to do (play, shell, delete a file, leave, ring the bell)
// out. The browser's outer part carries the effect out and draws; tests
// drive the steps alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "browser/browser_view.h"
#include "catalogue/catalogue.h"

namespace sonapick {

enum class BrowserCommand {
  kNone,    // a cursor or search key, Alt-S, Space: nothing beyond the view
  kPlay,    // play play_list (record indexes, in play order)
  kShell,   // the DOS shell
  kDelete,  // put the entry's file into a trash; then RemoveDeletedEntry
  kLeave,   // Esc
};

struct BrowserEffect {
  BrowserCommand command = BrowserCommand::kNone;
  // The search text was full: the bell.
  bool bell = false;
  // kPlay: Alt-Enter keeps the tags (the step has dropped them otherwise).
  bool keep_tags = false;
  std::vector<uint32_t> play_list;
  // kDelete: the entry's list position, and its record's directory index,
  // DOS name and host name (empty: not known).
  int position = 0;
  uint16_t dir_index = 0;
  std::string file_name;
  std::string host_name;
};

// The list's key step: moves the cursor, edits the search text, tags,
// switches the order, and names what else the key asks for (Del names the
// cursor's entry, which stays until its file has gone). Keys that
// need an entry (Space, Enter, Alt-Enter, Del) do nothing on an empty list.
// A resize does nothing here: the outer part lays the view out for every new
// size it finds.
BrowserEffect BrowserStep(BrowserView& view, Catalogue& catalogue, uint16_t key);

// Del's second half, once the entry's file has gone into a trash (or was
// gone already): removes the entry at position from the catalogue (the
// list returns to name order and drops its tags) and from the view's page
// count; the cursor stays on the entry that moves into its place, or goes
// to the new last one.
void RemoveDeletedEntry(BrowserView& view, Catalogue& catalogue, int position);

// The too-small notice's key step: Esc leaves, every other key waits on.
BrowserEffect TooSmallStep(uint16_t key);

// The message's key step: any key but a resize takes the message away.
void MessageStep(BrowserView& view, uint16_t key);

// The key step of the screen that the view shows.
BrowserEffect ScreenStep(BrowserView& view, Catalogue& catalogue, uint16_t key);

}  // namespace sonapick
