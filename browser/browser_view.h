// What the list screen shows: the geometry, the page and row of the cursor,
// the search text, and which page is drawn. The key loop changes it; the
// drawing reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "browser/list_geometry.h"

namespace sonapick {

inline constexpr size_t MaxSearchText = 12;
// drawn_page when no page is on the screen: the next pass draws the rows.
inline constexpr int NoPageDrawn = -1;

struct BrowserView {
  ListGeometry geometry;
  int cols = 80;
  int rows = 25;
  uint16_t CurrentPage = 1;  // 1-based
  uint16_t CursorRow = 0;    // 0-based row on the page
  uint16_t PageCount = 0;
  std::string SearchText;  // at most MaxSearchText characters
  int drawn_page = NoPageDrawn;
  bool redraw = false;

  // The 132-column layout with its size, instrument, pattern and channel
  // columns.
  bool wide() const { return cols == 132; }
  int rows_per_page() const { return geometry.RowsPerPage; }
  // The list position of a page row, and of the cursor.
  int position_of(int row) const { return (CurrentPage - 1) * rows_per_page() + row; }
  int cursor_position() const { return position_of(CursorRow); }
  // Puts the cursor on a list position.
  void move_to(int position) {
    CurrentPage = static_cast<uint16_t>(position / rows_per_page() + 1);
    CursorRow = static_cast<uint16_t>(position % rows_per_page());
  }
};

// RecordCount / rows per page, rounded up.
inline uint16_t PageCountFor(int records, int rows_per_page) {
  if (rows_per_page <= 0) return 0;  // a screen too small for any row
  return static_cast<uint16_t>((records + rows_per_page - 1) / rows_per_page);
}

// A view for a screen of cols x rows: its geometry, the page count for
// records, the cursor and search text as at start.
inline BrowserView MakeBrowserView(int cols, int rows, int records) {
  BrowserView view;
  view.cols = cols;
  view.rows = rows;
  view.geometry = ComputeListGeometry(cols, rows);
  view.PageCount = PageCountFor(records, view.rows_per_page());
  return view;
}

// The smallest screen on which every part of the list screen lies.
inline constexpr int MinListCols = 72;
inline constexpr int MinListRows = 10;
inline bool ListFits(int cols, int rows) {
  return cols >= MinListCols && rows >= MinListRows;
}

}  // namespace sonapick
