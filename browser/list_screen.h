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
#include "console/console.h"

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
  ListScreen(Console& console, const Catalogue& catalogue, const std::vector<std::string>& dirs,
             const BrowserView& view)
      : console_(console), catalogue_(catalogue), dirs_(dirs), view_(view) {}

  // Clears the screen and draws everything static: the title line, the
  // headings, the box, the labels, the file and page counts, the help line.
  void DrawFrame();
  // The page number and every row of the current page.
  void DrawRows();
  // Repaints the attributes of the cursor row: the bar on or off.
  void SetHighlight(bool on);
  void DrawSearchText(std::string_view text);
  // The current entry's directory (and, wide, its format's name), then the
  // visible cursor after the search text.
  void DrawStatus();
  // A line of text on the second last row (light grey, cut at the screen's
  // edge), with the visible cursor after it.
  void DrawMessage(std::string_view text);
  // Instead of the list, on a screen too small for it.
  void DrawTooSmall();

 private:
  // The record index at a list position, or NoEntry.
  uint16_t record_at(int position) const;
  // Glyphs at (x, y) in attr, clipped to the screen; no code is interpreted.
  void put(int x, int y, uint8_t attr, std::string_view glyphs);

  Console& console_;
  const Catalogue& catalogue_;
  const std::vector<std::string>& dirs_;
  const BrowserView& view_;
};

// The directory text of a record as the list shows it (the root, stored
// empty, is "/"), in code page 437.
std::string DirectoryText(const std::vector<std::string>& dirs, uint16_t dir_index);

}  // namespace sonapick
