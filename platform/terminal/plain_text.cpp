/*
 * Writes finished console rows to the output as text, with next_row_ marking where writing
 * resumes. Each show keeps a copy of the cells, from which cells_cleared and finish write the
 * remainder.
 */
#include "platform/terminal/plain_text.h"

namespace sonapick {
namespace {

bool is_space(Cell c) {
  return c.ch == 0x20 || c.ch == 0;
}

}  // namespace

void PlainText::show(const Cell* cells, int cols, int rows, int cursor_y) {
  last_.assign(cells, cells + static_cast<std::ptrdiff_t>(cols) * rows);
  cols_ = cols;
  rows_ = rows;
  write_rows(cells, cols, rows, cursor_y, false);
}

void PlainText::scrolled_up() {
  // The text moved up one index, so the mark follows it; otherwise an unwritten row would be
  // skipped.
  if (next_row_ > 0) --next_row_;
}

void PlainText::cells_cleared(int cursor_y) {
  if (last_.empty()) return;
  write_rows(last_.data(), cols_, rows_, 0, true);
  next_row_ = std::min(next_row_, cursor_y);
  // Emptied so that finish cannot write these cells again from the lowered next_row_.
  last_.clear();
}

void PlainText::finish() {
  if (!last_.empty()) write_rows(last_.data(), cols_, rows_, 0, true);
}

void PlainText::write_rows(const Cell* cells, int cols, int rows, int cursor_y, bool final_show) {
  int last = final_show ? rows - 1 : cursor_y - 1;
  if (final_show) {
    // Drops the blank tail: with 25 rows and text ending on row 5, last falls from 24 to 5.
    while (last >= next_row_) {
      bool blank = true;
      for (int x = 0; x < cols; ++x) blank = blank && is_space(cells[last * cols + x]);
      if (!blank) break;
      --last;
    }
  }
  for (int row = next_row_; row <= last && row < rows; ++row) {
    int end = cols;
    while (end > 0 && is_space(cells[row * cols + end - 1])) --end;
    for (int x = 0; x < end; ++x) glyphs_.append(out_, cells[row * cols + x]);
    // A row written up to its last column goes on in the next one (raw
    // output wraps there): plain text keeps such a line whole.
    if (end < cols || (final_show && row == last)) out_ += '\n';
  }
  // A cursor that moved up leaves the mark alone, so no row is repeated.
  if (last >= next_row_) next_row_ = last + 1;
}

}  // namespace sonapick
