/*
 * Turns the view, the catalogue and the directory list into character cells, one run of glyphs at
 * a time, and leaves the visible cursor where the user types next. Draw picks one of the three
 * screens; the message screen is the list drawn first and then partly overwritten. Text goes
 * through put and put_cells into a shared cell buffer and on to the screen, while the table rows
 * fill that same buffer directly because their attributes change from cell to cell. Columns are
 * counted as offsets from the box's left border, and the separator tables, field offsets and
 * heading strings have to agree on them.
 */
#include "browser/list_screen.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "browser/tag_list.h"
#include "catalogue/formats.h"
#include "console/cp437.h"
#include "generated/version.h"
#include "platform/files/paths.h"

namespace sonapick {
namespace {

// The cell offsets from the box's left border where its vertical lines stand
// (the right border aside), up to the wide layout's width.
constexpr int kWideWidth = 93;
constexpr int kSeparators[] = {0, 7, 22};
// These stand in addition to the narrow ones. With the wide box's left border at column 20 they
// fall on columns 86, 94, 100 and 106.
constexpr int kWideSeparators[] = {66, 74, 80, 86};

using SeparatorTable = std::array<bool, kWideWidth>;
// Evaluated at compile time for both tables, so a separator offset outside the table stops the
// build instead of writing past the array.
constexpr SeparatorTable MakeSeparatorTable(bool wide) {
  SeparatorTable table{};
  for (int offset : kSeparators) table[static_cast<size_t>(offset)] = true;
  if (wide)
    for (int offset : kWideSeparators) table[static_cast<size_t>(offset)] = true;
  return table;
}
constexpr SeparatorTable kNarrowTable = MakeSeparatorTable(false);
constexpr SeparatorTable kWideTable = MakeSeparatorTable(true);

// The range is tested before the cast, since a negative offset would become a huge index. Both
// tables have the wide width, so one bound serves either layout.
bool IsSeparator(int offset, bool wide) {
  return offset >= 0 && offset < kWideWidth &&
         (wide ? kWideTable : kNarrowTable)[static_cast<size_t>(offset)];
}

// The attribute of a row cell by its field group and the entry's state.
uint8_t CellAttr(int offset, bool tagged, bool bar) {
  // The bar wins over the field groups: its row has one attribute from end to end. The limits 6
  // and 21 below are the last cells before the separators at 7 and 22.
  if (bar) return tagged ? list_attr::kBarTagged : list_attr::kBar;
  if (offset <= 6) return tagged ? 0x3E : 0x0E;   // tag number
  if (offset <= 21) return tagged ? 0x3F : 0x03;  // file name
  return tagged ? 0x3E : 0x0B;                    // description and the wide columns
}

constexpr size_t kTitleOffset = 24;
// The title takes offsets 24 to 64, right up to the narrow box's right border at 65.
constexpr size_t kTitleWidth = 41;

// text at row[offset], cut to width cells and padded with spaces to them.
void PutText(std::string& row, size_t offset, std::string_view text, size_t width) {
  // Cutting first keeps the fill's start at or before its end. The row itself is not checked: it
  // must already hold offset + width cells.
  text = text.substr(0, width);
  std::copy(text.begin(), text.end(), row.begin() + static_cast<std::ptrdiff_t>(offset));
  std::fill(row.begin() + static_cast<std::ptrdiff_t>(offset + text.size()),
            row.begin() + static_cast<std::ptrdiff_t>(offset + width), ' ');
}

// value right-aligned in width cells (every number shown here fits them).
void PutNumber(std::string& row, size_t offset, unsigned value, size_t width) {
  char digits[8];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
  const size_t length = static_cast<size_t>(end - digits);
  // A number longer than its field starts at offset and runs on to the right; it is not cut. 99 in
  // 3 cells at offset 76 starts at 77.
  const size_t start = offset + (width > length ? width - length : 0);
  std::memcpy(row.data() + start, digits, length);
}

// The row's characters by offset from the left border (separators and
// borders are left as spaces). Its fields are " TTTT ", " NNNNNNNN EEE ",
// " TITLE" (41: the description, or in the name view the name on disk), and
// on the wide layout " SIZEk ", " III ", " PPP " and " CCC " (channels "???"
// when not known).
std::string RowText(const FileRecord* record, uint32_t tag, std::string_view title, int width,
                    bool wide) {
  std::string text(static_cast<size_t>(width), ' ');
  if (record == nullptr) return text;
  if (tag != 0) PutNumber(text, 2, tag, 4);

  // FileName and Description are NUL-terminated within their fields.
  const std::string_view file(record->FileName, strnlen(record->FileName, sizeof record->FileName));
  // The last dot parts name and extension: EDGE.S3M puts EDGE at 9 and S3M at 18. Without a dot,
  // rfind gives npos and substr takes the whole name.
  const size_t dot = file.rfind('.');
  PutText(text, 9, file.substr(0, dot), 8);
  if (dot != std::string_view::npos) PutText(text, 18, file.substr(dot + 1), 3);
  PutText(text, kTitleOffset, title, kTitleWidth);

  if (wide) {
    // Four cells hold at most 9999, so larger sizes change to whole megabytes, rounded down: 9999
    // shows as 9999k, 10000 as 9M.
    const bool kilobytes = record->SizeKB <= 9999;
    PutNumber(text, 68, kilobytes ? record->SizeKB : record->SizeKB / 1024u, 4);
    text[72] = kilobytes ? 'k' : 'M';
    PutNumber(text, 76, record->Instruments, 3);
    PutNumber(text, 82, record->Patterns, 3);
    if (record->Channels == 0) {
      PutText(text, 88, "???", 3);
    } else {
      PutNumber(text, 88, record->Channels, 3);
    }
  }
  return text;
}

// The title line, white on blue across the screen with its joining text in
// light grey.
struct TitlePart {
  const char* glyphs;
  uint8_t attr;
};
constexpr TitlePart kTitle[] = {
    {" \xAE"
     "Sonapick\xAF",
     0x1F},
    {" - ", 0x17},
    {"Melodrift", 0x1F},
    {" v" SONAPICK_VERSION "\xE0", 0x17},
};
// Drawn two cells right of the border, so a heading at index 22 stands at offset 24, where the
// title starts.
constexpr char kHeadings[] = "Tag    FileName       File Description";
// Padded to the length of kHeadings, because the wide headings are appended directly and would
// otherwise shift left.
constexpr char kNameViewHeadings[] = "Tag    FileName       Name on Disk    ";
constexpr char kWideHeadings[] = "                            Size    Ins   Pat   Chn";
constexpr char kHelp[] =
    "\x18\x19\x1B\x1A  Home  End  PgUp  PgDn  Alt-S  [Space]  [Enter]  [Del]  [ESC]";

}  // namespace

std::vector<HostGlyph> fit_glyphs(std::vector<HostGlyph> glyphs, size_t width) {
  if (glyphs.size() <= width) return glyphs;
  constexpr size_t kGap = 3;  // "..."
  const auto head_end = [&](size_t head) {
    return glyphs.begin() + static_cast<std::ptrdiff_t>(head);
  };
  // Up to 6 cells the gap would take half the room or more, so the glyphs are simply cut.
  if (width <= kGap * 2) return {glyphs.begin(), head_end(width)};
  // For a width of 21 the tail is (21 - 3) / 3 = 6 and the head 21 - 3 - 6 = 12. The head takes
  // what the division leaves over, so the sum is exactly width.
  const size_t tail = (width - kGap) / 3;
  const size_t head = width - kGap - tail;
  std::vector<HostGlyph> fitted(glyphs.begin(), head_end(head));
  fitted.insert(fitted.end(), kGap, HostGlyph{'.', 0});
  fitted.insert(fitted.end(), glyphs.end() - static_cast<std::ptrdiff_t>(tail), glyphs.end());
  return fitted;
}

std::vector<HostGlyph> name_on_disk_text(const Catalogue& catalogue, uint32_t record,
                                         size_t width) {
  return fit_glyphs(host_glyphs(catalogue.name_on_disk(record)), width);
}

std::vector<HostGlyph> directory_text(const std::vector<std::string>& dirs, uint16_t dir_index) {
  // An index outside the list gives no glyphs, and put then draws nothing over the blanked field.
  if (dir_index >= dirs.size()) return {};
  return host_glyphs(stored_dir_path(dirs[dir_index]));
}

// Positions past the last entry are asked for too: with 20 records and 16 rows, page 2 asks for 16
// to 31. OrderIndex has to answer those with NoEntry.
uint32_t ListScreen::record_at(int position) const {
  if (position < 0) return NoEntry;
  return catalogue_.OrderIndex[static_cast<size_t>(position)];
}

template <typename Glyphs, typename ToCell>
void ListScreen::put_cells(int x, int y, const Glyphs& glyphs, ToCell to_cell) {
  // Without glyphs the right edge would come out as x - 1, left of the start.
  if (glyphs.empty()) return;
  cells_.clear();
  for (const auto& glyph : glyphs) cells_.push_back(to_cell(glyph));
  screen_.puttext(x, y, x + static_cast<int>(glyphs.size()) - 1, y, cells_.data());
}

void ListScreen::put(int x, int y, uint8_t attr, std::string_view glyphs) {
  // The cast keeps glyph codes above 0x7F, such as the box lines, from turning negative where char
  // is signed.
  put_cells(x, y, glyphs, [attr](char c) { return Cell{static_cast<uint8_t>(c), attr}; });
}

void ListScreen::put(int x, int y, uint8_t attr, const std::vector<HostGlyph>& glyphs) {
  put_cells(x, y, glyphs, [attr](HostGlyph g) { return Cell{g.ch, attr, g.unicode}; });
}

void ListScreen::clear(uint8_t attr) {
  const std::string blank(static_cast<size_t>(view_.cols), ' ');
  for (int y = 1; y <= view_.rows; ++y) put(1, y, attr, blank);
}

void ListScreen::Draw() {
  // Size is judged before the message, so a message on a screen that is too small stays in the
  // view and appears once the list fits again.
  switch (ScreenFor(view_)) {
    case BrowserScreen::kList:
      DrawList();
      break;
    case BrowserScreen::kTooSmall:
      DrawTooSmall();
      break;
    case BrowserScreen::kMessage:
      DrawMessage();
      break;
  }
}

void ListScreen::DrawList() {
  // Clearing has to come first, as it wipes every row. DrawStatus comes last and leaves the cursor
  // in the search field.
  clear(0x07);
  DrawTitle();
  DrawFrame();
  DrawRows();
  DrawStatus();
}

void ListScreen::DrawTitle() {
  // Paints the whole line first, so that the cells after the last title part are blue as well.
  put(1, 1, 0x1F, std::string(static_cast<size_t>(view_.cols), ' '));
  int x = 1;
  for (const TitlePart& part : kTitle) {
    const std::string_view glyphs(part.glyphs);
    put(x, 1, part.attr, glyphs);
    x += static_cast<int>(glyphs.size());
  }
}

void ListScreen::DrawFrame() {
  const ListGeometry& g = view_.geometry;
  const int width = g.Width;
  const bool wide = view_.wide();

  std::string headings = view_.name_view ? kNameViewHeadings : kHeadings;
  if (wide) headings += kWideHeadings;
  put(g.Left + 2, g.Top - 1, list_attr::kText, headings);

  char number[16];
  put(g.Right - 26, g.Bottom + 2, list_attr::kLabel, "Files");
  put(g.Right - 21, g.Bottom + 2, list_attr::kText, ": ");
  std::snprintf(number, sizeof number, "%4u", static_cast<unsigned>(catalogue_.RecordCount));
  put(g.Right - 19, g.Bottom + 2, list_attr::kField, number);

  // An empty list has no page to be on: "Page 0 of 0".
  const uint32_t page = view_.PageCount == 0 ? 0 : view_.CurrentPage;
  put(g.Right - 10, g.Bottom + 2, list_attr::kLabel, "Page ");
  std::snprintf(number, sizeof number, "%3u", static_cast<unsigned>(page));
  put(g.Right - 5, g.Bottom + 2, list_attr::kField, number);
  put(g.Right - 2, g.Bottom + 2, list_attr::kLabel, " of ");
  std::snprintf(number, sizeof number, "%3u", static_cast<unsigned>(view_.PageCount));
  // The total ends at Right + 4, outside the box. On 72 columns Left is 3 and Right 68, so this
  // ends on column 72 and the labels at Left - 2 start on column 1: the smallest width has no
  // column to spare.
  put(g.Right + 2, g.Bottom + 2, list_attr::kField, number);

  put(g.Left - 2, g.Bottom + 1, list_attr::kLabel, "File Path");
  put(g.Left + 7, g.Bottom + 1, list_attr::kText, ": ");
  put(g.Left - 2, g.Bottom + 3, list_attr::kLabel, "File Name");
  put(g.Left + 7, g.Bottom + 3, list_attr::kText, ": ");
  put(g.Left - 2, g.Bottom + 2, list_attr::kLabel, "Search Spec");
  put(g.Left + 9, g.Bottom + 2, list_attr::kText, ": ");
  std::string search(std::string_view(view_.SearchText).substr(0, MaxSearchText));
  // One cell more than the longest search text, so that the cursor after 12 characters still
  // stands inside the field.
  search.resize(MaxSearchText + 1, ' ');
  put(g.Left + 11, g.Bottom + 2, list_attr::kField, search);
  if (wide) {
    put(g.Left + 25, g.Bottom + 2, list_attr::kLabel, "File Type");
    put(g.Left + 34, g.Bottom + 2, list_attr::kText, ": ");
  }
  put(2, view_.rows, list_attr::kText, kHelp);

  // The box: double lines, with T-pieces where the columns part.
  std::string top(static_cast<size_t>(width), '\xCD');
  std::string bottom(static_cast<size_t>(width), '\xCD');
  top.front() = '\xC9';
  top.back() = '\xBB';
  bottom.front() = '\xC8';
  bottom.back() = '\xBC';
  // Starts at 1 because offset 0 counts as a separator too and would replace the left corners.
  for (int i = 1; i < width - 1; ++i) {
    if (!IsSeparator(i, wide)) continue;
    top[static_cast<size_t>(i)] = '\xCB';
    bottom[static_cast<size_t>(i)] = '\xCA';
  }
  put(g.Left, g.Top, list_attr::kBox, top);
  put(g.Left, g.Bottom, list_attr::kBox, bottom);
}

void ListScreen::DrawRows() {
  const ListGeometry& g = view_.geometry;
  const bool wide = view_.wide();
  // Sized once for all rows, each of which overwrites every cell. A put inside the loop would
  // resize this buffer.
  cells_.resize(static_cast<size_t>(g.Width));
  for (int k = 0; k < g.RowsPerPage; ++k) {
    const uint32_t record = record_at(view_.position_of(k));
    const FileRecord* entry = record == NoEntry ? nullptr : catalogue_.Record(record);
    const uint32_t tag = entry ? TagNumber(catalogue_, record) : 0;
    // Depends on the row alone, so an empty list still shows the bar on its first, blank row.
    const bool bar = k == view_.CursorRow;
    std::string_view title;
    if (entry != nullptr && !view_.name_view)
      title = {entry->Description, strnlen(entry->Description, sizeof entry->Description)};
    const std::string text = RowText(entry, tag, title, g.Width, wide);
    for (int i = 0; i < g.Width; ++i) {
      // Lines are decided before text, so they keep the box attribute even under the bar.
      const bool line = i == g.Width - 1 || IsSeparator(i, wide);
      cells_[static_cast<size_t>(i)] =
          line ? Cell{0xBA, list_attr::kBox}
               : Cell{static_cast<uint8_t>(text[static_cast<size_t>(i)]),
                      CellAttr(i, tag != 0, bar)};
    }
    // RowText carries plain bytes only, so the name is laid over its blank title cells here, with
    // its Unicode values. The attributes already set stay.
    if (entry != nullptr && view_.name_view) {
      // As long as the longest title, so that a space stays before the line.
      const std::vector<HostGlyph> name =
          name_on_disk_text(catalogue_, record, sizeof entry->Description - 1);
      for (size_t i = 0; i < name.size(); ++i) {
        Cell& cell = cells_[kTitleOffset + i];
        cell.ch = name[i].ch;
        cell.unicode = name[i].unicode;
      }
    }
    const int y = g.Top + 1 + k;
    screen_.puttext(g.Left, y, g.Right, y, cells_.data());
  }
}

void ListScreen::DrawStatus() {
  const ListGeometry& g = view_.geometry;
  const uint32_t record = record_at(view_.cursor_position());
  const FileRecord* entry = record == NoEntry ? nullptr : catalogue_.Record(record);

  // The directory and the name as on disk, each from the same column to the
  // screen's edge.
  const int path_x = g.Left + 9;
  // From path_x to the last column inclusive: on 80 columns path_x is 16 and room 65.
  const size_t room = static_cast<size_t>(std::max(view_.cols - path_x + 1, 0));
  const std::string blank(room, ' ');
  put(path_x, g.Bottom + 1, list_attr::kStatus, blank);
  put(path_x, g.Bottom + 3, list_attr::kStatus, blank);
  if (entry != nullptr) {
    put(path_x, g.Bottom + 1, list_attr::kStatus, directory_text(dirs_, entry->DirIndex));
    put(path_x, g.Bottom + 3, list_attr::kStatus, name_on_disk_text(catalogue_, record, room));
  }
  if (view_.wide()) {
    const char* name = entry ? FormatName(entry->Format) : nullptr;
    put(g.Left + 36, g.Bottom + 2, list_attr::kStatus,
        name ? std::string_view(name) : std::string_view("                       "));
  }
  // With SONG typed on an 80x25 screen this is column 7 + 11 + 4 = 22, row 23.
  screen_.gotoxy(g.Left + 11 + static_cast<int>(view_.SearchText.size()), g.Bottom + 2);
}

void ListScreen::DrawMessage() {
  DrawList();
  // This is Bottom + 3, so the message covers the File Name line while the help line below stays.
  const int y = view_.rows - 1;
  put(1, y, 0x07, std::string(static_cast<size_t>(view_.cols), ' '));
  std::vector<HostGlyph> shown = host_glyphs(view_.message);
  if (shown.size() > static_cast<size_t>(view_.cols)) shown.resize(static_cast<size_t>(view_.cols));
  put(1, y, 0x07, shown);
  // A message as wide as the screen leaves the cursor on the last column instead of beyond it.
  screen_.gotoxy(std::min(static_cast<int>(shown.size()) + 1, view_.cols), y);
}

// Uses only cols and rows: the geometry may still be that of an earlier, larger screen.
void ListScreen::DrawTooSmall() {
  clear(0x07);
  char size[64];
  std::snprintf(size, sizeof size, "%dx%d, needs %dx%d.", view_.cols, view_.rows, MinListCols,
                MinListRows);
  put(1, 1, 0x0F, "Screen too small:");
  put(1, 2, 0x07, size);
  put(1, 3, 0x07, "Enlarge it or press Esc.");
  screen_.gotoxy(1, std::min(4, view_.rows));
}

}  // namespace sonapick
