// Draws a cell buffer on a terminal through its terminfo strings, sending only
// the cells that differ from what the terminal already shows. Pure: it owns
// no descriptor and writes into a string; the strings come from terminfo in
// terminal.cpp and from hand-made tables in the tests.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/screen_device.h"

namespace sonapick {

struct TerminalCaps {
  std::string reset;  // sgr0
  std::string bold;
  std::string reverse;
  std::string blink;
  std::string clear;
  // Colour selection for the ANSI colours 0-15 (setaf/setab); empty past the
  // terminal's colour count.
  std::array<std::string, 16> foreground;
  std::array<std::string, 16> background;
  int colors = 0;
  // Writing the last column does not wrap at once (xenl); when it does and
  // the terminal has automatic margins, the bottom-right cell is never drawn
  // so that the screen cannot scroll.
  bool late_wrap = true;
  bool auto_margins = true;
  // Formats the cursor address (cup) for a 0-based row and column.
  std::function<std::string(int row, int col)> move;
  // Erasing: to the end of the line (el), n characters from the cursor
  // (ech, which leaves the cursor where it is), empty or null when absent.
  // With back_colour_erase (bce) the erased cells take the background in
  // use, else the terminal's own.
  std::string erase_line;
  std::function<std::string(int n)> erase_run;
  bool back_colour_erase = false;
  // The alternate character set: enable (enacs, once), enter (smacs), exit
  // (rmacs).
  std::string enable_alternate;
  std::string enter_alternate;
  std::string exit_alternate;
};

// How the 256 screen glyphs reach the terminal: the bytes for each, and
// whether they are sent in the terminal's alternate (line-drawing)
// character set.
struct GlyphOutput {
  std::array<std::string, 256> text;
  std::array<bool, 256> alternate{};
  bool any_alternate = false;
  // A cell's own code point (Cell::unicode) goes out as UTF-8; else its ch.
  bool unicode = false;

  // The bytes that show the cell.
  void append(std::string& out, Cell c) const;
};

// Every glyph as UTF-8.
GlyphOutput utf8_glyphs();
// For a locale whose character set is not UTF-8: a glyph that the set has
// (high: its characters for bytes 80h-FFh, 0 for none; ASCII is in every
// set) goes out as that byte, a line-drawing glyph through the alternate
// character set where acsc (the terminfo pairs of VT100 and terminal
// characters) offers it, and any other as the nearest ASCII character (+ - |
// for lines, ? when there is none).
GlyphOutput locale_glyphs(const std::array<char32_t, 128>& high, const std::string& acsc);

class Painter {
 public:
  // In the normal screen, the cells are shown as ordinary text: the PC's
  // light grey on black is the terminal's own colours, and every black
  // background is the terminal's background.
  enum class Mode { inline_text, full_screen };

  Painter(const TerminalCaps& caps, std::string& out) : caps_(caps), out_(out) {}

  void set_mode(Mode mode) { mode_ = mode; }
  void set_glyphs(GlyphOutput glyphs) { glyphs_ = std::move(glyphs); }
  const GlyphOutput& glyphs() const { return glyphs_; }
  int cols() const { return cols_; }
  // What the screen shows, as far as the painter knows (cols x rows).
  const std::vector<Cell>& shown() const { return shown_; }
  int rows() const { return rows_; }
  Mode mode() const { return mode_; }
  // The terminal's size; what lies in both sizes stays known.
  void resize(int cols, int rows);
  // The screen is unknown (just cleared): the next paint sends every cell.
  void invalidate();
  // Takes the screen as blanks in attribute 07h (the normal screen, whatever
  // the shell printed there) and the cursor position as unknown.
  void assume_blank();
  // Takes row y as blanks in attribute 07h.
  void assume_blank_row(int y);
  // Takes cells as what the screen shows, without sending anything.
  void adopt(const Cell* cells, int cols, int rows);

  // Sends the cells (cols x rows, row by row) that differ from the screen;
  // what lies outside the terminal is clipped.
  void paint(const Cell* cells, int cols, int rows);
  void move_cursor(int x, int y);
  // The terminal's colours and no attributes.
  void reset_attributes();
  // Scrolls the normal screen up one row by a line feed on its bottom row.
  void scroll_up();
  // The cursor position is unknown (after the terminal moved it itself).
  void forget_cursor() { cursor_known_ = false; }
  void forget_attributes() {
    attr_known_ = colours_known_ = false;
    alternate_enabled_ = false;
  }

  // The lowest row that holds text sent in the normal screen, or -1.
  int bottom_row() const { return bottom_row_; }
  void set_bottom_row(int row) { bottom_row_ = row; }

  struct Saved {
    std::vector<Cell> shown;
    int bottom_row = -1;
  };
  Saved save() const { return {shown_, bottom_row_}; }
  void restore(const Saved& saved);

 private:
  bool looks_same(Cell a, Cell b) const;
  int erasable_run(const Cell* row, int x, int width, int y) const;
  void put(int x, int y, Cell c);
  void move_to(int x, int y);
  void set_attribute(uint8_t attr);

  void set_alternate(bool on);

  const TerminalCaps& caps_;
  std::string& out_;
  GlyphOutput glyphs_ = utf8_glyphs();
  bool alternate_ = false;  // in the alternate character set
  bool alternate_enabled_ = false;
  Mode mode_ = Mode::inline_text;
  int cols_ = 0;
  int rows_ = 0;
  std::vector<Cell> shown_;
  bool valid_ = false;
  int bottom_row_ = -1;
  int cursor_x_ = 0;
  int cursor_y_ = 0;
  bool cursor_known_ = false;
  bool attr_known_ = false;     // attr_ is what the colours below show
  bool colours_known_ = false;  // the colours below are the terminal's
  uint8_t attr_ = 0;
  // Colours in use: ANSI index, -1 the terminal's own.
  int fg_ = -1;
  int bg_ = -1;
  bool bold_ = false;
  bool reverse_ = false;
  bool blink_ = false;
};

}  // namespace sonapick
