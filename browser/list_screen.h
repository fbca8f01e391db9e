// The list screen: a framed, paged table of the catalogue with a title line,
// a status area under the box and a key help line, drawn into the console's
// cells. Every byte of a record's fields is drawn as its code page 437 glyph
// in a cell of its own, whatever its value: a title's CR, LF, backspace or
// bell is a glyph here, never a control code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_view.h"
#include "catalogue/catalogue.h"
#include "console/cp437.h"
#include "console/screen.h"

namespace sonapick {

// Attribute bytes of the list screen.
namespace list_attr {
inline constexpr uint8_t kBox = 0x08;
inline constexpr uint8_t kLabel = 0x03;
inline constexpr uint8_t kText = 0x0F;
inline constexpr uint8_t kField = 0x3F;
inline constexpr uint8_t kStatus = 0x0E;
inline constexpr uint8_t kBar = 0x1F;
inline constexpr uint8_t kBarTagged = 0x1E;
}  // namespace list_attr

class ListScreen {
 public:
  ListScreen(Screen& screen, const Catalogue& catalogue, const std::vector<std::string>& dirs,
             const BrowserView& view)
      : screen_(screen), catalogue_(catalogue), dirs_(dirs), view_(view) {}

  // The screen that the view shows, whole, into the screen's cells and its
  // cursor; the device shows them at the next key wait.
  void Draw();

  // The title line, the headings, the box with the current page's rows and
  // the cursor's bar, the status area under the box and the key help line,
  // with the visible cursor after the search text.
  void DrawList();
  // The list, and the view's message (host text) on the second last row
  // (light grey, cut at the screen's edge) with the visible cursor after it.
  void DrawMessage();
  // Instead of the list, on a screen too small for it.
  void DrawTooSmall();

 private:
  // The record index at a list position, or NoEntry.
  uint32_t record_at(int position) const;
  // Glyphs at (x, y) in attr, clipped to the screen; no code is interpreted.
  void put(int x, int y, uint8_t attr, std::string_view glyphs);
  void put(int x, int y, uint8_t attr, const std::vector<HostGlyph>& glyphs);
  template <typename Glyphs, typename ToCell>
  void put_cells(int x, int y, const Glyphs& glyphs, ToCell to_cell);
  // Every row blank in attr.
  void clear(uint8_t attr);
  void DrawTitle();
  // Everything that does not change with the cursor: the headings, the box,
  // the labels, the file and page counts, the help line.
  void DrawFrame();
  void DrawRows();
  void DrawStatus();

  Screen& screen_;
  const Catalogue& catalogue_;
  const std::vector<std::string>& dirs_;
  const BrowserView& view_;
  std::vector<Cell> cells_;  // room for the cells of one put
};

// Glyphs cut to width cells where they are longer: the beginning and the end
// with "..." between them, so that a name keeps its extension and the
// characters that tell it from its neighbours.
std::vector<HostGlyph> fit_glyphs(std::vector<HostGlyph> glyphs, size_t width);
// A record's name on disk as the screen shows it, fitted to width cells.
std::vector<HostGlyph> name_on_disk_text(const Catalogue& catalogue, uint32_t record, size_t width);

// The directory text of a record as the list shows it (the root, stored
// empty, is "/").
std::vector<HostGlyph> directory_text(const std::vector<std::string>& dirs, uint16_t dir_index);

}  // namespace sonapick
