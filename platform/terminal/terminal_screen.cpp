#include "platform/terminal/terminal_screen.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sonapick {
namespace {

constexpr int kMaxSide = 1024;

bool is_space(Cell c) {
  return c.ch == 0x20 || c.ch == 0;
}

}  // namespace

LineModes line_modes_for(TerminalMode mode) {
  switch (mode) {
    case TerminalMode::inline_log:
      return LineModes::keys;
    case TerminalMode::full_screen:
      return LineModes::raw;
    default:
      return LineModes::as_found;
  }
}

ScreenSize capped_size(ScreenSize size) {
  return {std::clamp(size.cols, 1, kMaxSide), std::clamp(size.rows, 1, kMaxSide)};
}

void TerminalScreen::Frame::keep(const Cell* from, int c, int r, CellPos at) {
  cells.assign(from, from + static_cast<std::ptrdiff_t>(c) * r);
  cols = c;
  rows = r;
  cursor = at;
}

bool TerminalScreen::Frame::holds(const Cell* from, int c, int r) const {
  return !cells.empty() && c == cols && r == rows &&
         std::memcmp(cells.data(), from, cells.size() * sizeof(Cell)) == 0;
}

TerminalScreen::TerminalScreen(ScreenSize size, std::string& out)
    : mode_(TerminalMode::plain), out_(out), term_size_(capped_size(size)), size_(term_size_) {}

TerminalScreen::TerminalScreen(const TerminfoEntry& entry, ScreenSize size, CellPos cursor,
                               std::string& out, CursorQuery where_is_cursor)
    : mode_(TerminalMode::inline_log),
      entry_(entry),
      out_(out),
      where_is_cursor_(std::move(where_is_cursor)),
      term_size_(capped_size(size)),
      size_(term_size_),
      cursor_(cursor) {
  painter_.resize(term_size_.cols, term_size_.rows);
  painter_.assume_blank();
}

void TerminalScreen::set_glyphs(GlyphOutput terminal, GlyphOutput plain) {
  painter_.set_glyphs(std::move(terminal));
  plain_.set_glyphs(std::move(plain));
}

// The text that leaves the terminal on a fresh line below the inline
// output, from the inline state given.
std::string TerminalScreen::fresh_line(int bottom_row, CellPos at) const {
  std::string s = entry_.caps.reset;
  if (painter_.glyphs().any_alternate) s += entry_.caps.exit_alternate;
  s += entry_.show_cursor;
  const int row = std::max(bottom_row + 1, at.y + (at.x > 0 ? 1 : 0));
  if (row < term_size_.rows) {
    s += entry_.caps.move(row, 0);
  } else {
    s += entry_.caps.move(term_size_.rows - 1, 0) + "\n";
  }
  return s;
}

std::string TerminalScreen::restore_text() const {
  switch (mode_) {
    case TerminalMode::plain:
    case TerminalMode::restored:
      return {};
    case TerminalMode::full_screen:
      break;
    default:
      return fresh_line(painter_.bottom_row(), cursor_);
  }
  const std::string left = entry_.caps.reset + entry_.keypad_off + entry_.leave_full_screen;
  // Without a screen of its own the list screen lies over the normal screen;
  // a handler cannot draw the earlier lines again, so the shell gets a clear
  // screen.
  if (entry_.leave_full_screen.empty()) return left + entry_.caps.clear + entry_.show_cursor;
  // After a resize under the full screen the terminal has moved the normal
  // screen's lines (and perhaps the cursor it keeps for it) in its own way:
  // only a new line at the bottom is sure to be below them.
  if (resized_in_full_) {
    return left + entry_.show_cursor + entry_.caps.move(term_size_.rows - 1, 0) + "\n";
  }
  return left + entry_.show_cursor + fresh_line(inline_saved_.bottom_row, inline_cursor_);
}

bool TerminalScreen::size_changes(ScreenSize size) const {
  size = capped_size(size);
  const auto same = [](ScreenSize a, ScreenSize b) { return a.cols == b.cols && a.rows == b.rows; };
  // A resize also ends a geometry that a video mode fixed.
  return !same(size, term_size_) || !same(size, size_);
}

void TerminalScreen::take_size(ScreenSize size) {
  term_size_ = capped_size(size);
  size_ = term_size_;
  resize_untold_ = true;
  painter_.resize(term_size_.cols, term_size_.rows);
}

void TerminalScreen::set_video_mode(uint8_t mode) {
  const ScreenSize fixed = video_mode_geometry(mode);
  size_ = fixed.cols > 0 ? fixed : term_size_;
  if (mode_ == TerminalMode::plain) {
    // The console clears its cells for the mode change: plain output writes
    // what they held now, the unfinished last line included, and goes on
    // from the cursor's row.
    plain_.cells_cleared(cursor_.y);
    return;
  }
  // The console clears its cells for a mode change; the messages on the
  // normal screen stay, so they are no longer taken as ours to repaint.
  if (mode_ != TerminalMode::full_screen && !(mode & 0x80)) painter_.assume_blank();
}

void TerminalScreen::show(const Cell* cells, int cols, int rows, int x, int y) {
  if (mode_ == TerminalMode::restored || cols <= 0 || rows <= 0) return;
  if (mode_ == TerminalMode::plain) {
    plain_.show(cells, cols, rows, y);
    cursor_ = {x, y};
    return;
  }
  if (mode_ == TerminalMode::handed_over) return;
  const bool full = mode_ == TerminalMode::full_screen;
  if (full) {
    if (hold_ != Hold::none) {
      const bool from_before = hold_ == Hold::normal_screen
                                   ? inline_.holds(cells, cols, rows)
                                   : cols != size_.cols || rows != size_.rows;
      if (from_before) {
        held_.keep(cells, cols, rows, {x, y});
        return;
      }
      hold_ = Hold::none;
      held_ = {};
    }
    // Kept to draw the list screen anew after a child, a stop or a resize.
    full_.keep(cells, cols, rows, {x, y});
  } else {
    inline_.keep(cells, cols, rows, {x, y});
  }
  const bool shifted = shifted_ && !full;
  if (adopt_next_) {
    // The cells hold the list screen, which the normal screen never showed.
    adopt_next_ = false;
    adopted_ = true;
    if (shifted) {
      painter_.adopt(shifted_view(cells, cols, rows), cols, term_size_.rows);
    } else {
      painter_.adopt(cells, cols, rows);
    }
    return;
  }
  if (full) {
    paint_full(full_);
    return;
  }
  adopted_ = false;
  driver_cursor_ = {x, y};
  if (shifted) {
    show_shifted(cells, cols, rows, x, y);
    y -= row_offset_;
  } else {
    if (pending_scrolls_ > 0) scroll_pending(cells, cols, rows);
    painter_.paint(cells, cols, rows);
    painter_.move_cursor(x, y);
  }
  cursor_ = {std::clamp(x, 0, term_size_.cols - 1), std::clamp(y, 0, term_size_.rows - 1)};
}

void TerminalScreen::paint_full(const Frame& frame) {
  painter_.paint(frame.cells.data(), frame.cols, frame.rows);
  painter_.move_cursor(frame.cursor.x, frame.cursor.y);
}

void TerminalScreen::scrolled_up() {
  switch (mode_) {
    case TerminalMode::plain:
      plain_.scrolled_up();
      return;
    case TerminalMode::inline_log:
      break;
    default:
      return;
  }
  if (shifted_) {
    // The console's rows moved up; the terminal's stay until a row in use
    // falls below its bottom.
    --row_offset_;
    --driver_cursor_.y;
    return;
  }
  if (size_.rows != term_size_.rows) return;
  // Done at the next show, after what the console wrote before the scroll.
  ++pending_scrolls_;
}

void TerminalScreen::bell() {
  if (mode_ == TerminalMode::plain || mode_ == TerminalMode::restored) return;
  out_ += entry_.bell;
}

void TerminalScreen::enter_full_screen() {
  if (mode_ == TerminalMode::inline_log) enter_full();
}

void TerminalScreen::leave_full_screen() {
  if (mode_ == TerminalMode::full_screen) leave_full();
}

void TerminalScreen::enter_full() {
  // Cells adopted from the list screen never reached the normal screen:
  // what it shows is still what was saved on the last entry.
  if (!adopted_) {
    inline_saved_ = painter_.save();
    inline_cursor_ = cursor_;
  }
  adopt_next_ = false;
  out_ += entry_.enter_full_screen + entry_.keypad_on + entry_.show_cursor;
  mode_ = TerminalMode::full_screen;
  painter_.set_mode(Painter::Mode::full_screen);
  if (full_.empty() && hold_ == Hold::none) hold_ = Hold::normal_screen;
  draw_full_anew();
}

void TerminalScreen::draw_full_anew() {
  painter_.invalidate();
  if (!full_.empty()) {
    paint_full(full_);
  } else {
    painter_.reset_attributes();
    out_ += entry_.caps.clear;
    painter_.assume_blank();
  }
}

void TerminalScreen::leave_full() {
  painter_.reset_attributes();
  out_ += entry_.keypad_off + entry_.leave_full_screen + entry_.show_cursor;
  mode_ = TerminalMode::inline_log;
  hold_ = Hold::none;
  held_ = {};
  painter_.set_mode(Painter::Mode::inline_text);
  if (entry_.leave_full_screen.empty()) {
    // The terminal has no screen of its own for the list, which covers the
    // lines printed before: they are drawn again on a clear screen.
    out_ += entry_.caps.clear;
    painter_.assume_blank();
    painter_.set_bottom_row(-1);
    if (inline_saved_.shown.size() == static_cast<size_t>(painter_.cols()) * painter_.rows()) {
      painter_.paint(inline_saved_.shown.data(), painter_.cols(), painter_.rows());
    } else {
      inline_cursor_ = {0, 0};  // resized meanwhile: the lines are gone
    }
    painter_.move_cursor(inline_cursor_.x, inline_cursor_.y);
  } else {
    painter_.restore(inline_saved_);
  }
  cursor_ = inline_cursor_;
  adopt_next_ = true;
  // The normal screen was resized under the full screen: its lines moved as
  // after a resize in the normal screen.
  if (resized_in_full_ && !entry_.leave_full_screen.empty() && !inline_.empty()) {
    follow_inline_resize(where_is_cursor_());
  }
  resized_in_full_ = false;
}

void TerminalScreen::hand_over() {
  if (mode_ != TerminalMode::inline_log && mode_ != TerminalMode::full_screen) return;
  if (mode_ == TerminalMode::full_screen) leave_full();
  adopt_next_ = false;
  // The child starts on a fresh line below what the program printed.
  out_ += fresh_line(painter_.bottom_row(), cursor_);
  mode_ = TerminalMode::handed_over;
}

void TerminalScreen::take_back(ScreenSize size) {
  if (mode_ == TerminalMode::inline_log) {
    enter_full();
    return;
  }
  if (mode_ != TerminalMode::handed_over) return;
  // Where the child left the cursor: the program's end comes below that.
  const CellPos at = where_is_cursor_();
  mode_ = TerminalMode::inline_log;
  if (size_changes(size)) {
    // The window changed while the child had it: the last list screen is
    // of the old size, and the normal screen's lines moved.
    take_size(size);
    full_ = {};
    hold_ = Hold::old_size;
    resized_in_full_ = true;
  }
  enter_full();
  inline_saved_.bottom_row = std::max(inline_saved_.bottom_row, at.y - 1);
  inline_cursor_ = at;
}

void TerminalScreen::restore() {
  switch (mode_) {
    case TerminalMode::plain:
      plain_.finish();
      break;
    case TerminalMode::full_screen:
      leave_full();
      [[fallthrough]];
    case TerminalMode::inline_log:
      out_ += fresh_line(painter_.bottom_row(), cursor_);
      break;
    default:
      break;
  }
  mode_ = TerminalMode::restored;
}

void TerminalScreen::resized(ScreenSize size) {
  const bool full = mode_ == TerminalMode::full_screen;
  if ((!full && mode_ != TerminalMode::inline_log) || !size_changes(size)) return;
  take_size(size);
  if (full) {
    // What the terminal shows now is its own business (cut, padded,
    // reflowed): nothing is sent until the program draws for the new size.
    full_ = {};
    painter_.invalidate();
    hold_ = Hold::old_size;
    held_ = {};
    resized_in_full_ = true;
  } else if (!inline_.empty()) {
    follow_inline_resize(where_is_cursor_());
  }
}

void TerminalScreen::continued(ScreenSize size) {
  if (mode_ != TerminalMode::inline_log && mode_ != TerminalMode::full_screen) return;
  // The shell wrote on the normal screen meanwhile and left its cursor on a
  // fresh line: the program's end must come below that.
  const CellPos at = where_is_cursor_();
  const bool changed = size_changes(size);
  if (mode_ == TerminalMode::full_screen) {
    // Whatever the terminal did to the normal screen's lines before (a
    // resize moves them), they now lie above that fresh line.
    inline_saved_.bottom_row = std::max(inline_saved_.bottom_row, at.y - 1);
    inline_cursor_ = at;
    resized_in_full_ = false;
    if (changed) {
      take_size(size);
      full_ = {};
      hold_ = Hold::old_size;
      held_ = {};
    }
    out_ += entry_.enter_full_screen + entry_.keypad_on;
    draw_full_anew();
    return;
  }
  if (changed) {
    take_size(size);
    if (!inline_.empty()) follow_inline_resize(at);
  }
  if (shifted_) {
    resume_shifted(at);
  } else {
    resume_inline(at);
  }
}

bool TerminalScreen::key_wait() {
  if (mode_ != TerminalMode::full_screen) return false;
  if (resize_untold_) {
    resize_untold_ = false;
    return true;
  }
  if (hold_ != Hold::none) {
    // The program waits without having drawn anew: what it showed is drawn.
    hold_ = Hold::none;
    if (!held_.empty()) {
      full_ = std::move(held_);
      paint_full(full_);
    }
    held_ = {};
  }
  return false;
}

// The terminal moved the normal screen's lines as it saw fit (pushed some
// into the scrollback, pulled some back, wrapped them again): the cursor is
// still on the console's cursor row, so that row and the rows above are
// taken as where the terminal shows them now, and output goes on below.
void TerminalScreen::follow_inline_resize(CellPos at) {
  shifted_ = true;
  row_offset_ = driver_cursor_.y - at.y;
  cursor_ = at;
  const Cell* view_cells = shifted_view(inline_.cells.data(), inline_.cols, inline_.rows);
  painter_.adopt(view_cells, inline_.cols, term_size_.rows);
  // Our lowest line on the screen now.
  int bottom = -1;
  for (int t = 0; t <= at.y; ++t) {
    const Cell* row = view_cells + static_cast<std::ptrdiff_t>(t) * inline_.cols;
    if (!std::all_of(row, row + inline_.cols, is_space)) bottom = t;
  }
  painter_.set_bottom_row(bottom);
  painter_.forget_cursor();
  painter_.forget_attributes();
}

// Back from a stop after a resize of the normal screen: the shell's lines lie
// between ours and the fresh line the cursor is on now; the console's cursor
// row goes on there.
void TerminalScreen::resume_shifted(CellPos at) {
  row_offset_ = driver_cursor_.y - at.y;
  cursor_ = at;
  painter_.adopt(shifted_view(inline_.cells.data(), inline_.cols, inline_.rows), inline_.cols,
                 term_size_.rows);
  painter_.assume_blank_row(at.y);
  painter_.set_bottom_row(at.y - 1);
  painter_.forget_cursor();
  painter_.forget_attributes();
}

// Back from a stop in the normal screen, with the real cursor at `at` below
// what the shell wrote: the screen is scrolled so that the console's cursor
// row is that fresh line and our lines sit above the shell's, the way the
// terminal would look had the shell's lines come before ours.
void TerminalScreen::resume_inline(CellPos at) {
  const int lines = at.y - cursor_.y;
  painter_.reset_attributes();
  if (lines > 0 && !inline_.empty()) {
    out_ += entry_.caps.move(term_size_.rows - 1, 0) + std::string(lines, '\n');
    painter_.adopt(inline_.cells.data(), inline_.cols, inline_.rows);
    painter_.assume_blank_row(cursor_.y);
    painter_.set_bottom_row(cursor_.y - 1);
  } else {
    // The shell's lines scrolled ours away or lie over them: move all of it
    // up into the scrollback and send our lines again on a clean screen.
    out_ += entry_.caps.move(term_size_.rows - 1, 0) + std::string(term_size_.rows, '\n');
    painter_.assume_blank();
    painter_.set_bottom_row(-1);
  }
  painter_.forget_cursor();
  painter_.forget_attributes();
}

// The console scrolled its rows since the last show: first the rows as they
// were before (the cells moved back down, so that a line ended by the
// scroll is finished on its own row), then the terminal's scrolls.
void TerminalScreen::scroll_pending(const Cell* cells, int cols, int rows) {
  const int k = pending_scrolls_;
  pending_scrolls_ = 0;
  if (k < rows && cols == painter_.cols() && rows == painter_.rows()) {
    view_.assign(painter_.shown().begin(), painter_.shown().end());
    std::copy(cells, cells + static_cast<std::ptrdiff_t>(rows - k) * cols,
              view_.begin() + static_cast<std::ptrdiff_t>(k) * cols);
    painter_.paint(view_.data(), cols, rows);
  }
  for (int i = 0; i < std::min(k, rows); ++i) painter_.scroll_up();
}

// The console's cells as the rows of the terminal (shifted).
const Cell* TerminalScreen::shifted_view(const Cell* cells, int cols, int rows) {
  view_.assign(static_cast<size_t>(cols) * term_size_.rows, Cell{});
  for (int t = 0; t < term_size_.rows; ++t) {
    const int r = t + row_offset_;
    if (r < 0 || r >= rows) continue;
    std::copy(cells + static_cast<std::ptrdiff_t>(r) * cols,
              cells + static_cast<std::ptrdiff_t>(r + 1) * cols,
              view_.begin() + static_cast<std::ptrdiff_t>(t) * cols);
  }
  return view_.data();
}

// Shows the console's cells on the normal screen after a resize: scrolls the
// terminal when the console's rows in use reach below its bottom.
void TerminalScreen::show_shifted(const Cell* cells, int cols, int rows, int x, int y) {
  int lowest = y;
  for (int r = rows - 1; r > lowest; --r) {
    const Cell* row = cells + static_cast<std::ptrdiff_t>(r) * cols;
    if (std::any_of(row, row + cols, [](Cell c) { return !(c == Cell{}) && c.ch != 0; })) {
      lowest = r;
      break;
    }
  }
  const int below = lowest - row_offset_ - (term_size_.rows - 1);
  for (int i = 0; i < below; ++i) painter_.scroll_up();
  if (below > 0) row_offset_ += below;
  painter_.paint(shifted_view(cells, cols, rows), cols, term_size_.rows);
  painter_.move_cursor(x, y - row_offset_);
}

}  // namespace sonapick
