/*
 * Turns a grid of character-and-attribute cells into terminal output, sending little more than
 * what differs from shown_, the record of what the screen holds. paint sends a differing cell
 * through move_to and put, and put calls set_attribute before adding the glyph; the bytes collect
 * in out_. The record is trusted only while valid_ is set, and the cursor and colour flags work
 * the same way: clearing one makes the next output state its position or colours afresh.
 */
#include "platform/terminal_painter_ncurses.h"

#include <algorithm>
#include <cstddef>

#include "platform/cp437.h"

namespace sonapick {
namespace {

constexpr Cell kBlank{0x20, 0x07};

struct GlyphTable {
  std::array<std::string, 256> utf8;
  GlyphTable() {
    for (int b = 0; b < 256; ++b) append_utf8(utf8[b], cp437_to_unicode(static_cast<uint8_t>(b)));
  }
};

const std::string& glyph(uint8_t b) {
  static const GlyphTable table;
  return table.utf8[b];
}

// A space on a coloured background is not blank, so put counts it as content when it raises
// bottom_row_.
bool is_blank(Cell c) {
  return (c.ch == 0x20 || c.ch == 0x00) && c.attr == 0x07;
}

}  // namespace

void Painter::resize(int cols, int rows) {
  // Old cells are read with the old width and written with the new one, so cols_ must not change
  // until the copy is done.
  std::vector<Cell> shown(static_cast<size_t>(cols) * rows, kBlank);
  for (int y = 0; y < std::min(rows, rows_); ++y) {
    for (int x = 0; x < std::min(cols, cols_); ++x) shown[y * cols + x] = shown_[y * cols_ + x];
  }
  shown_ = std::move(shown);
  cols_ = cols;
  rows_ = rows;
  bottom_row_ = std::min(bottom_row_, rows - 1);
  cursor_known_ = false;
}

void Painter::invalidate() {
  valid_ = false;
  cursor_known_ = false;
  attr_known_ = false;
  colours_known_ = false;
}

void Painter::assume_blank() {
  std::fill(shown_.begin(), shown_.end(), kBlank);
  valid_ = true;
  cursor_known_ = false;
}

void Painter::assume_blank_row(int y) {
  if (y >= 0 && y < rows_)
    std::fill(shown_.begin() + y * cols_, shown_.begin() + (y + 1) * cols_, kBlank);
}

// Records cells as already on screen without sending anything; cells outside the overlap keep
// their earlier record.
void Painter::adopt(const Cell* cells, int cols, int rows) {
  for (int y = 0; y < std::min(rows, rows_); ++y) {
    for (int x = 0; x < std::min(cols, cols_); ++x) shown_[y * cols_ + x] = cells[y * cols + x];
  }
  valid_ = true;
}

void Painter::restore(const Saved& saved) {
  if (saved.shown.size() == shown_.size()) shown_ = saved.shown;
  bottom_row_ = std::min(saved.bottom_row, rows_ - 1);
  valid_ = true;
  cursor_known_ = false;
  attr_known_ = false;
  colours_known_ = false;
}

void Painter::paint(const Cell* cells, int cols, int rows) {
  const int width = std::min(cols, cols_);
  const int height = std::min(rows, rows_);
  const bool all = !valid_;
  if (all) {
    if (mode_ == Mode::full_screen) {
      // Reset comes first because a terminal may clear to the current background colour.
      reset_attributes();
      out_ += caps_.clear;
      cursor_known_ = false;
    }
    std::fill(shown_.begin(), shown_.end(), kBlank);
  }
  for (int y = 0; y < height; ++y) {
    const Cell* row = cells + static_cast<std::ptrdiff_t>(y) * cols;
    for (int x = 0; x < width; ++x) {
      if (!all && shown_[y * cols_ + x] == row[x]) continue;
      // Without late wrap, writing the bottom-right cell would scroll the screen. It is left out
      // of shown_ too, so the record stays true.
      if (y == rows_ - 1 && x == cols_ - 1 && caps_.auto_margins && !caps_.late_wrap) continue;
      move_to(x, y, row, width);
      put(x, y, row[x]);
    }
  }
  valid_ = true;
}

void Painter::put(int x, int y, Cell c) {
  set_attribute(c.attr);
  out_ += glyph(c.ch);
  shown_[y * cols_ + x] = c;
  if (mode_ == Mode::inline_text && !is_blank(c)) bottom_row_ = std::max(bottom_row_, y);
  if (++cursor_x_ >= cols_) cursor_known_ = false;  // wrap pending or done
}

void Painter::move_to(int x, int y, const Cell* row, int width) {
  if (cursor_known_ && cursor_y_ == y && cursor_x_ == x) return;
  // A short gap of unchanged cells in the colours already set costs less
  // sent again than a cursor address.
  if (cursor_known_ && cursor_y_ == y && x > cursor_x_ && x - cursor_x_ <= 4 && attr_known_ &&
      x <= width) {
    // paint has already passed these cells, so row matches the screen here. With the cursor at 10
    // and the next change at 13, cells 10 to 12 are resent if all have attr_.
    bool same = true;
    for (int i = cursor_x_; i < x; ++i) same = same && row[i].attr == attr_;
    if (same) {
      for (int i = cursor_x_; i < x; ++i) out_ += glyph(row[i].ch);
      cursor_x_ = x;
      return;
    }
  }
  out_ += caps_.move(y, x);
  cursor_x_ = x;
  cursor_y_ = y;
  cursor_known_ = true;
}

void Painter::move_cursor(int x, int y) {
  x = std::clamp(x, 0, cols_ - 1);
  y = std::clamp(y, 0, rows_ - 1);
  if (cursor_known_ && cursor_x_ == x && cursor_y_ == y) return;
  out_ += caps_.move(y, x);
  cursor_x_ = x;
  cursor_y_ = y;
  cursor_known_ = true;
}

void Painter::reset_attributes() {
  out_ += caps_.reset;
  // -1 stands for the terminal's own colour, as distinct from an explicit colour index.
  fg_ = bg_ = -1;
  bold_ = reverse_ = false;
  colours_known_ = true;
  attr_known_ = false;
}

void Painter::set_attribute(uint8_t attr) {
  if (attr_known_ && attr == attr_) return;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  const bool bright_bg = (attr & 0x80) != 0;
  int want_fg = -1;
  int want_bg = -1;
  bool want_bold = false;
  bool want_reverse = false;
  if (caps_.colors >= 16) {
    want_fg = pc_ansi_colour(fg) + (fg & 8);
    want_bg = pc_ansi_colour(bg) + (bright_bg ? 8 : 0);
  } else if (caps_.colors >= 8) {
    want_fg = pc_ansi_colour(fg);
    want_bg = pc_ansi_colour(bg);
    want_bold = (fg & 8) != 0;
  } else {
    want_bold = (fg & 8) != 0;
    want_reverse = bg != 0;
  }
  if (mode_ == Mode::inline_text && caps_.colors >= 8) {
    // Inline text keeps the terminal's own colours where it can: 0x07 sets neither, while 0x17
    // sets both.
    if (bg == 0 && !bright_bg) want_bg = -1;
    if (fg == 7 && want_bg == -1) want_fg = -1;
  }
  // Attributes and the terminal's own colours can only be had back by a reset.
  if (!colours_known_ || (bold_ && !want_bold) || (reverse_ && !want_reverse) ||
      (fg_ != -1 && want_fg == -1) || (bg_ != -1 && want_bg == -1)) {
    reset_attributes();
  }
  if (want_bold && !bold_) out_ += caps_.bold;
  if (want_reverse && !reverse_) out_ += caps_.reverse;
  // A wanted -1 never reaches the index: the reset above has already made fg_ -1, so the two are
  // equal. The same holds for the background.
  if (want_fg != fg_) out_ += caps_.foreground[want_fg];
  if (want_bg != bg_) out_ += caps_.background[want_bg];
  fg_ = want_fg;
  bg_ = want_bg;
  bold_ = want_bold;
  reverse_ = want_reverse;
  attr_ = attr;
  attr_known_ = true;
}

void Painter::scroll_up() {
  reset_attributes();
  out_ += caps_.move(rows_ - 1, 0);
  out_ += '\n';
  cursor_x_ = 0;
  cursor_y_ = rows_ - 1;
  cursor_known_ = true;
  if (rows_ > 0) {
    // The newline on the last row moved everything up one row, so the record follows: old row 1
    // becomes row 0 and the last row is blank.
    std::move(shown_.begin() + cols_, shown_.end(), shown_.begin());
    std::fill(shown_.end() - cols_, shown_.end(), kBlank);
  }
  // The last used row moves up too, from 5 to 4, and stops at -1 when no row is in use.
  if (bottom_row_ >= 0) --bottom_row_;
}

}  // namespace sonapick
