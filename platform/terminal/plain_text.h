// Output without a terminal (standard output a pipe or a file, or a terminal
// type that terminfo does not know): the console's rows as plain lines of
// text, each written once it is finished, so that the output reads like a
// log.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/painter.h"
#include "platform/terminal/screen_device.h"

namespace sonapick {

class PlainText {
 public:
  explicit PlainText(std::string& out) : out_(out) {}

  void set_glyphs(GlyphOutput glyphs) { glyphs_ = std::move(glyphs); }

  // The console's cells with its cursor on row cursor_y: the rows above it
  // are finished.
  void show(const Cell* cells, int cols, int rows, int cursor_y);
  // The console's rows moved up one.
  void scrolled_up();
  // The console is about to clear its cells (a video mode change): what they
  // held is written now, the unfinished last line included, and output goes
  // on from the cursor's row.
  void cells_cleared(int cursor_y);
  // The end: the rest is written.
  void finish();

 private:
  void write_rows(const Cell* cells, int cols, int rows, int cursor_y, bool final_show);

  std::string& out_;
  GlyphOutput glyphs_ = utf8_glyphs();
  std::vector<Cell> last_;  // the last cells shown, written at the end
  int cols_ = 0;
  int rows_ = 0;
  int next_row_ = 0;  // the first row not yet written
};

}  // namespace sonapick
