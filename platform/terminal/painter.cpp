#include "platform/terminal/painter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "console/cp437.h"

namespace sonapick {
namespace {

constexpr Cell kBlank{0x20, 0x07};
// The shortest run of blanks inside a row worth erasing (ech, then a cursor
// address to go on after it).
constexpr int kMinErase = 12;

// Line drawing and symbols: the VT100 alternate character that shows the
// glyph (0 for none) and the nearest ASCII character.
struct Fallback {
  char32_t glyph;
  char alternate;
  char ascii;
};
constexpr Fallback kFallbacks[] = {
    {U'\u2500', 'q', '-'}, {U'\u2502', 'x', '|'}, {U'\u250C', 'l', '+'}, {U'\u2510', 'k', '+'},
    {U'\u2514', 'm', '+'}, {U'\u2518', 'j', '+'}, {U'\u251C', 't', '+'}, {U'\u2524', 'u', '+'},
    {U'\u252C', 'w', '+'}, {U'\u2534', 'v', '+'}, {U'\u253C', 'n', '+'},  // single
    {U'\u2550', 'q', '='}, {U'\u2551', 'x', '|'}, {U'\u2554', 'l', '+'}, {U'\u2557', 'k', '+'},
    {U'\u255A', 'm', '+'}, {U'\u255D', 'j', '+'}, {U'\u2560', 't', '+'}, {U'\u2563', 'u', '+'},
    {U'\u2566', 'w', '+'}, {U'\u2569', 'v', '+'}, {U'\u256C', 'n', '+'},  // double
    {U'\u2552', 'l', '+'}, {U'\u2553', 'l', '+'}, {U'\u2555', 'k', '+'}, {U'\u2556', 'k', '+'},
    {U'\u2558', 'm', '+'}, {U'\u2559', 'm', '+'}, {U'\u255B', 'j', '+'}, {U'\u255C', 'j', '+'},
    {U'\u255E', 't', '+'}, {U'\u255F', 't', '+'}, {U'\u2561', 'u', '+'}, {U'\u2562', 'u', '+'},
    {U'\u2564', 'w', '+'}, {U'\u2565', 'w', '+'}, {U'\u2567', 'v', '+'}, {U'\u2568', 'v', '+'},
    {U'\u256A', 'n', '+'}, {U'\u256B', 'n', '+'},  // mixed
    {U'\u2591', 'h', '#'}, {U'\u2592', 'a', '#'}, {U'\u2593', 'a', '#'}, {U'\u2588', '0', '#'},
    {U'\u2584', 0, '#'},   {U'\u258C', 0, '#'},   {U'\u2590', 0, '#'},   {U'\u2580', 0, '#'},
    {U'\u25A0', 0, '#'},   {U'\u25AC', 0, '-'},   {U'\u00B0', 'f', 'o'}, {U'\u00B1', 'g', '+'},
    {U'\u2219', '~', '.'}, {U'\u00B7', '~', '.'}, {U'\u2022', '~', '*'}, {U'\u2264', 'y', '<'},
    {U'\u2265', 'z', '>'}, {U'\u03C0', '{', 'p'}, {U'\u00A3', '}', 'L'}, {U'\u2666', '`', '+'},
    {U'\u2192', '+', '>'}, {U'\u2190', ',', '<'}, {U'\u2191', '-', '^'}, {U'\u2193', '.', 'v'},
    {U'\u25BA', 0, '>'},   {U'\u25C4', 0, '<'},   {U'\u25B2', 0, '^'},   {U'\u25BC', 0, 'v'},
    {U'\u2195', 0, '|'},   {U'\u2194', 0, '-'},   {U'\u25CB', 0, 'o'},   {U'\u221F', 0, '+'},
    {U'\u2310', 0, '-'},   {U'\u00AC', 0, '-'},   {U'\u00AB', 0, '<'},   {U'\u00BB', 0, '>'},
    {U'\u00A1', 0, '!'},   {U'\u00BF', 0, '?'},   {U'\u00AA', 0, 'a'},   {U'\u00BA', 0, 'o'},
    {U'\u00A2', 0, 'c'},   {U'\u00A5', 0, 'Y'},   {U'\u0192', 0, 'f'},   {U'\u00DF', 0, 'B'},
    {U'\u00B5', 0, 'u'},   {U'\u00F7', 0, '/'},   {U'\u2248', 0, '~'},   {U'\u221A', 0, 'v'},
    {U'\u00B2', 0, '2'},   {U'\u00A0', 0, ' '},   {U'\u2261', 0, '='},   {U'\u203C', 0, '!'},
};

// The letter that an accented letter of code page 437 (80h-A5h) is based on.
constexpr char kBaseLetters[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounN";

}  // namespace

void GlyphOutput::append(std::string& out, Cell c) const {
  // Below A0h a code point is ASCII or a control, never a cell's own.
  if (unicode && c.unicode >= 0xA0 && (c.unicode < 0xD800 || c.unicode > 0xDFFF)) {
    append_utf8(out, c.unicode);
  } else {
    out += text[c.ch];
  }
}

GlyphOutput utf8_glyphs() {
  GlyphOutput glyphs;
  glyphs.unicode = true;
  for (int b = 0; b < 256; ++b)
    append_utf8(glyphs.text[b], cp437_to_unicode(static_cast<uint8_t>(b)));
  return glyphs;
}

GlyphOutput locale_glyphs(const std::array<char32_t, 128>& high, const std::string& acsc) {
  // The terminal's character for each VT100 alternate character.
  std::array<char, 128> alternate{};
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    const auto vt100 = static_cast<unsigned char>(acsc[i]);
    if (vt100 < 128) alternate[vt100] = acsc[i + 1];
  }
  GlyphOutput glyphs;
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = cp437_to_unicode(static_cast<uint8_t>(b));
    std::string& text = glyphs.text[b];
    if (cp >= 0x20 && cp < 0x7F) {
      text = static_cast<char>(cp);
      continue;
    }
    for (int i = 0; i < 128 && text.empty(); ++i) {
      if (high[i] == cp) text = static_cast<char>(0x80 + i);
    }
    if (!text.empty()) continue;
    const Fallback* fallback = nullptr;
    for (const Fallback& f : kFallbacks) {
      if (f.glyph == cp) fallback = &f;
    }
    if (fallback && fallback->alternate && alternate[static_cast<uint8_t>(fallback->alternate)]) {
      text = alternate[static_cast<uint8_t>(fallback->alternate)];
      glyphs.alternate[b] = glyphs.any_alternate = true;
    } else if (fallback) {
      text = fallback->ascii;
    } else if (b >= 0x80 && b < 0x80 + static_cast<int>(sizeof kBaseLetters) - 1) {
      text = kBaseLetters[b - 0x80];
    } else {
      text = '?';
    }
  }
  return glyphs;
}

namespace {

bool is_blank(Cell c) {
  return (c.ch == 0x20 || c.ch == 0x00) && c.attr == 0x07;
}

}  // namespace

void Painter::resize(int cols, int rows) {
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

// A blank shows only its background: blanks that show the same one are the
// same on the screen, whatever their foreground.
bool Painter::looks_same(Cell a, Cell b) const {
  if (a == b) return true;
  const auto blank = [](Cell c) { return c.ch == 0x20 || c.ch == 0x00 || c.ch == 0xFF; };
  if (!blank(a) || !blank(b)) return false;
  const auto background = [this](uint8_t attr) {
    const int bg = attr >> 4;  // with bit 7
    if (caps_.colors >= 16) {
      if (mode_ == Mode::inline_text && bg == 0) return -1;  // the terminal's own
      return bg;
    }
    if (bg & 8) return 0x100 | attr;  // shown by an attribute that may involve the foreground
    if (caps_.colors >= 8) return mode_ == Mode::inline_text && bg == 0 ? -1 : bg;
    return bg != 0 ? 1 : -1;  // reverse or not
  };
  return background(a.attr) == background(b.attr);
}

void Painter::paint(const Cell* cells, int cols, int rows) {
  const int width = std::min(cols, cols_);
  const int height = std::min(rows, rows_);
  bool all = !valid_;
  if (all) {
    if (mode_ == Mode::full_screen) {
      reset_attributes();
      // Cleared in black where the terminal erases in the colour set (or
      // has no colours): the black blanks need not be sent.
      if (caps_.colors == 0 || caps_.back_colour_erase) {
        set_attribute(kBlank.attr);
        all = false;
      }
      out_ += caps_.clear;
      cursor_known_ = false;
    }
    std::fill(shown_.begin(), shown_.end(), kBlank);
  }
  for (int y = 0; y < height; ++y) {
    const Cell* row = cells + static_cast<std::ptrdiff_t>(y) * cols;
    const Cell* shown = shown_.data() + static_cast<std::ptrdiff_t>(y) * cols_;
    int first = 0;
    if (!all) {
      // Most rows are as shown: compared as memory, and within a row that
      // differs, from its first cell that differs.
      if (std::memcmp(shown, row, static_cast<size_t>(width) * sizeof(Cell)) == 0) continue;
      first = static_cast<int>(std::mismatch(row, row + width, shown).first - row);
    }
    for (int x = first; x < width; ++x) {
      if (!all && looks_same(shown[x], row[x])) {
        // Taken as it is, so that the row compares equal next time.
        shown_[y * cols_ + x] = row[x];
        continue;
      }
      if (y == rows_ - 1 && x == cols_ - 1 && caps_.auto_margins && !caps_.late_wrap) continue;
      const int end = erasable_run(row, x, width, y);
      if (end > x) {
        move_to(x, y);
        set_attribute(row[x].attr);
        if (end == cols_) {
          out_ += caps_.erase_line;
        } else {
          out_ += caps_.erase_run(end - x);
        }
        std::copy(row + x, row + end, shown_.begin() + y * cols_ + x);
        x = end - 1;
        continue;
      }
      move_to(x, y);
      put(x, y, row[x]);
    }
  }
  valid_ = true;
}

// The end of a run of blanks from x that an erase sequence draws for fewer
// bytes than the blanks (x when none): to the end of the row (el) or a long
// run (ech). An erase takes the background in use only where the terminal
// says so (bce), else the terminal's own, which inline text uses for black.
int Painter::erasable_run(const Cell* row, int x, int width, int y) const {
  const Cell first = row[x];
  const bool blank = first.ch == 0x20 || first.ch == 0x00;
  if (!blank) return x;
  const bool own_background = mode_ == Mode::inline_text && (first.attr & 0xF0) == 0;
  if (!caps_.back_colour_erase && !own_background) return x;
  if ((first.attr & 0x80) && caps_.colors < 16) return x;  // drawn by an attribute
  // Inline, only cells that change: the shell's lines are taken for blanks
  // and must stay.
  const Cell* shown = shown_.data() + static_cast<std::ptrdiff_t>(y) * cols_;
  int end = x + 1;
  while (end < width && looks_same(row[end], first) &&
         (mode_ == Mode::full_screen || !looks_same(shown[end], row[end])))
    ++end;
  if (end == cols_ && !caps_.erase_line.empty() && end - x > 3) return end;
  if (caps_.erase_run && end - x >= kMinErase) return end;
  return x;
}

void Painter::set_alternate(bool on) {
  if (on == alternate_) return;
  if (on && !alternate_enabled_) {
    out_ += caps_.enable_alternate;
    alternate_enabled_ = true;
  }
  out_ += on ? caps_.enter_alternate : caps_.exit_alternate;
  alternate_ = on;
}

void Painter::put(int x, int y, Cell c) {
  set_attribute(c.attr);
  if (glyphs_.any_alternate) set_alternate(glyphs_.alternate[c.ch]);
  glyphs_.append(out_, c);
  shown_[y * cols_ + x] = c;
  if (mode_ == Mode::inline_text && !is_blank(c)) bottom_row_ = std::max(bottom_row_, y);
  if (++cursor_x_ >= cols_) cursor_known_ = false;  // wrap pending or done
}

void Painter::move_to(int x, int y) {
  if (cursor_known_ && cursor_y_ == y && cursor_x_ == x) return;
  if (cursor_known_ && cursor_y_ == y && x > cursor_x_ && x - cursor_x_ <= 4 && attr_known_) {
    // A short gap of cells that look the same sent again in the colours
    // already set costs less than a cursor address.
    bool same = true;
    for (int i = cursor_x_; i < x && same; ++i) {
      const Cell shown = shown_[y * cols_ + i];
      same = looks_same(Cell{shown.ch, attr_, shown.unicode}, shown) &&
             glyphs_.alternate[shown.ch] == alternate_;
    }
    if (same) {
      for (int i = cursor_x_; i < x; ++i) glyphs_.append(out_, shown_[y * cols_ + i]);
      cursor_x_ = x;
      return;
    }
  }
  if (cursor_known_ && x == 0 && y == cursor_y_ + 1) {
    out_ += "\r\n";  // the start of the next row (not the last: it does not scroll)
  } else if (cursor_known_ && x == 0 && y == cursor_y_) {
    out_ += '\r';
  } else {
    out_ += caps_.move(y, x);
  }
  cursor_x_ = x;
  cursor_y_ = y;
  cursor_known_ = true;
}

void Painter::move_cursor(int x, int y) {
  move_to(std::clamp(x, 0, cols_ - 1), std::clamp(y, 0, rows_ - 1));
}

void Painter::reset_attributes() {
  out_ += caps_.reset;
  // Some resets also leave the alternate character set, others do not.
  if (glyphs_.any_alternate) {
    out_ += caps_.exit_alternate;
    alternate_ = false;
  }
  fg_ = bg_ = -1;
  bold_ = reverse_ = blink_ = false;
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
  // Without the bright backgrounds, bit 7 blinks as on the PC, or where the
  // terminal cannot blink, swaps the colours.
  bool want_blink = false;
  if (bright_bg && caps_.colors < 16) {
    if (!caps_.blink.empty()) {
      want_blink = true;
    } else {
      want_reverse = !want_reverse;
    }
  }
  if (mode_ == Mode::inline_text && caps_.colors >= 8) {
    if (bg == 0 && !bright_bg) want_bg = -1;
    if (fg == 7 && want_bg == -1) want_fg = -1;
  }
  // Attributes and the terminal's own colours can only be had back by a reset.
  if (!colours_known_ || (bold_ && !want_bold) || (reverse_ && !want_reverse) ||
      (blink_ && !want_blink) || (fg_ != -1 && want_fg == -1) || (bg_ != -1 && want_bg == -1)) {
    reset_attributes();
  }
  if (want_bold && !bold_) out_ += caps_.bold;
  if (want_reverse && !reverse_) out_ += caps_.reverse;
  if (want_blink && !blink_) out_ += caps_.blink;
  if (want_fg != fg_) out_ += caps_.foreground[want_fg];
  if (want_bg != bg_) out_ += caps_.background[want_bg];
  fg_ = want_fg;
  bg_ = want_bg;
  bold_ = want_bold;
  reverse_ = want_reverse;
  blink_ = want_blink;
  attr_ = attr;
  attr_known_ = true;
}

void Painter::scroll_up() {
  // The new row takes the background in use: the terminal's own.
  if (!colours_known_ || bg_ != -1) reset_attributes();
  if (cursor_known_ && cursor_y_ == rows_ - 1) {
    out_ += cursor_x_ == 0 ? "\n" : "\r\n";
  } else {
    out_ += caps_.move(rows_ - 1, 0);
    out_ += '\n';
  }
  cursor_x_ = 0;
  cursor_y_ = rows_ - 1;
  cursor_known_ = true;
  if (rows_ > 0) {
    std::move(shown_.begin() + cols_, shown_.end(), shown_.begin());
    std::fill(shown_.end() - cols_, shown_.end(), kBlank);
  }
  if (bottom_row_ >= 0) --bottom_row_;
}

}  // namespace sonapick
