// What the browser shows: the screen's size, the list's layout for it, the
// page and row of the cursor, the search text and a message waiting for a
// key. The key steps change it; the drawing reads it and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "browser/list_geometry.h"

namespace sonapick {

inline constexpr size_t MaxSearchText = 12;

// The smallest screen on which every part of the list screen lies.
inline constexpr int MinListCols = 72;
inline constexpr int MinListRows = 10;
inline bool ListFits(int cols, int rows) {
  return cols >= MinListCols && rows >= MinListRows;
}

struct BrowserView {
  int cols = 80;
  int rows = 25;
  // The list's layout for the last size on which it fits: a screen too small
  // for the list leaves it (and the cursor) as it was, so that the cursor is
  // on the same entry when the list fits again.
  ListGeometry geometry;
  uint32_t CurrentPage = 1;  // 1-based
  uint16_t CursorRow = 0;    // 0-based row on the page
  uint32_t PageCount = 0;
  std::string SearchText;  // at most MaxSearchText characters
  // The title column shows each file's name on disk instead of its title,
  // and the name search looks there (Alt-N switches).
  bool name_view = false;
  // Shown over the list until a key is pressed; empty: none.
  std::string message;

  // The 132-column layout with its size, instrument, pattern and channel
  // columns.
  bool wide() const { return cols == 132; }
  int rows_per_page() const { return geometry.RowsPerPage; }
  // The list position of a page row, and of the cursor.
  int position_of(int row) const { return (CurrentPage - 1) * rows_per_page() + row; }
  int cursor_position() const { return position_of(CursorRow); }
  // Puts the cursor on a list position.
  void move_to(int position) {
    CurrentPage = static_cast<uint32_t>(position / rows_per_page() + 1);
    CursorRow = static_cast<uint16_t>(position % rows_per_page());
  }
};

// The three screens of the browser, each with its drawing and its key step.
enum class BrowserScreen {
  kList,
  kTooSmall,  // a notice instead of the list until the screen grows
  kMessage,   // the list with a message that waits for a key
};

inline BrowserScreen ScreenFor(const BrowserView& view) {
  if (!ListFits(view.cols, view.rows)) return BrowserScreen::kTooSmall;
  if (!view.message.empty()) return BrowserScreen::kMessage;
  return BrowserScreen::kList;
}

// RecordCount / rows per page, rounded up.
inline uint32_t PageCountFor(int records, int rows_per_page) {
  if (rows_per_page <= 0) return 0;  // a screen too small for any row
  return static_cast<uint32_t>((records + rows_per_page - 1) / rows_per_page);
}

// The view for a screen of cols x rows: where the list fits, its layout, the
// page count for records and the cursor on the entry at old_position
// (clamped to the list); on a screen too small for the list, only the size.
inline void ResizeView(BrowserView& view, int cols, int rows, int records, int old_position) {
  view.cols = cols;
  view.rows = rows;
  if (!ListFits(cols, rows)) return;
  view.geometry = ComputeListGeometry(cols, rows);
  view.PageCount = PageCountFor(records, view.rows_per_page());
  const int last = records > 0 ? records - 1 : 0;
  view.move_to(old_position < 0 ? 0 : old_position > last ? last : old_position);
}

// A new size, the cursor kept on its entry.
inline void ResizeView(BrowserView& view, int cols, int rows, int records) {
  ResizeView(view, cols, rows, records, view.cursor_position());
}

// A view for a screen of cols x rows with the cursor and search text as at
// start.
inline BrowserView MakeBrowserView(int cols, int rows, int records) {
  BrowserView view;
  ResizeView(view, cols, rows, records, 0);
  return view;
}

}  // namespace sonapick
