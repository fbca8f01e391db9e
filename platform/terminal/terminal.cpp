#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard_input.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminfo.h"

namespace sonapick {
namespace {

// How long the terminal may take to report the cursor position.
constexpr int kReportWaitMs = 300;

// The largest screen kept: a terminal may report any size (65535 by 65535
// over a broken connection); what lies beyond is outside the screen.
constexpr int kMaxSide = 1024;

ScreenSize capped(ScreenSize size) {
  return {std::clamp(size.cols, 1, kMaxSide), std::clamp(size.rows, 1, kMaxSide)};
}

Terminal* at_exit_terminal = nullptr;

void restore_at_exit() {
  if (at_exit_terminal) at_exit_terminal->restore();
}

}  // namespace

struct Terminal::Impl {
  // Set up
  bool tty = false;       // terminfo drawing (else plain text)
  bool owns_tty = false;  // the process's terminal: modes, signals, keys
  int out_fd = STDOUT_FILENO;
  int in_fd = -1;
  int tty_fd = -1;
  bool close_in_fd = false;
  TerminalSink* sink = nullptr;
  TerminfoEntry entry;
  std::string out;
  Painter painter{entry.caps, out};
  termios saved{};
  termios keys_modes{};
  termios full_modes{};
  KeyboardInput keyboard;

  // Geometry
  ScreenSize term_size{80, 25};
  ScreenSize size{80, 25};
  bool resized = false;  // not yet told to the full screen's key wait

  // State
  bool full = false;
  bool handed = false;
  bool restored = false;
  bool adopt_next = false;
  bool adopted = false;
  bool resized_in_full = false;  // the painter holds the list screen's cells (inline)
  CellPos cursor{};              // where the real cursor is (inline)
  CellPos driver_cursor{};       // the cursor of the last show, in the driver's rows
  // After a resize of the normal screen, the driver's row r lies on the
  // terminal's row r - row_offset (shifted); else on row r.
  bool shifted = false;
  int row_offset = 0;
  GlyphOutput plain_glyphs = utf8_glyphs();  // for plain output
  std::vector<Cell> view;                    // the driver's rows as the terminal shows them
  int pending_scrolls = 0;                   // scrolls of the driver's rows not yet shown
  Painter::Saved inline_saved;
  CellPos inline_cursor{};
  std::vector<Cell> last_cells;
  int last_cols = 0;
  int last_rows = 0;
  CellPos last_cursor{};
  bool last_full = false;          // last_cells hold a full screen
  std::vector<Cell> inline_cells;  // the last cells shown in the normal screen
  int inline_cols = 0;
  int inline_rows = 0;
  int plain_next_row = 0;

  void flush() {
    if (out.empty()) return;
    if (sink) {
      sink->write(out.data(), out.size());
    } else {
      const char* p = out.data();
      size_t left = out.size();
      while (left > 0) {
        const ssize_t n = write(out_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
      }
    }
    out.clear();
  }

  void set_modes(const termios& modes) {
    if (owns_tty) {
      tcsetattr(tty_fd, TCSADRAIN, &modes);
      terminal_signals::set_resume_modes(modes);
    }
  }

  // The text that leaves the terminal on a fresh line below the inline
  // output, from the inline state given.
  std::string fresh_line(int bottom_row, CellPos at) const {
    std::string s = entry.caps.reset;
    if (painter.glyphs().any_alternate) s += entry.caps.exit_alternate;
    s += entry.show_cursor;
    const int row = std::max(bottom_row + 1, at.y + (at.x > 0 ? 1 : 0));
    if (row < term_size.rows) {
      s += entry.caps.move(row, 0);
    } else {
      s += entry.caps.move(term_size.rows - 1, 0) + "\n";
    }
    return s;
  }

  // What a signal handler writes to give the terminal back.
  std::string restore_text() const {
    if (!full) return fresh_line(painter.bottom_row(), cursor);
    const std::string left = entry.caps.reset + entry.keypad_off + entry.leave_full_screen;
    // Without a screen of its own the list screen lies over the normal
    // screen; a handler cannot draw the earlier lines again, so the shell
    // gets a clear screen.
    if (entry.leave_full_screen.empty()) return left + entry.caps.clear + entry.show_cursor;
    return left + entry.show_cursor + fresh_line(inline_saved.bottom_row, inline_cursor);
  }

  void update_restore_text() {
    if (!owns_tty) return;
    const std::string text = restore_text();
    terminal_signals::set_restore_text(text.data(), text.size());
  }

  ScreenSize read_size() const {
    winsize ws{};
    if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      return capped({ws.ws_col, ws.ws_row});
    }
    if (entry.cols > 0 && entry.rows > 0) return capped({entry.cols, entry.rows});
    return {80, 25};
  }

  CellPos query_cursor() {
    if (tty_fd < 0 || in_fd != tty_fd) return fallback_cursor();
    out += "\x1B[6n";
    flush();
    CellPos at;
    if (!keyboard.read_cursor_report(kReportWaitMs, at)) return fallback_cursor();
    at.x = std::clamp(at.x, 0, term_size.cols - 1);
    at.y = std::clamp(at.y, 0, term_size.rows - 1);
    return at;
  }

  // Without a report: a fresh line at the bottom of the screen.
  CellPos fallback_cursor() {
    out += entry.caps.move(term_size.rows - 1, 0) + "\n";
    flush();
    return {0, term_size.rows - 1};
  }

  void repaint_full() {
    painter.invalidate();
    if (last_full && !last_cells.empty()) {
      painter.paint(last_cells.data(), last_cols, last_rows);
      painter.move_cursor(last_cursor.x, last_cursor.y);
    } else {
      painter.reset_attributes();
      out += entry.caps.clear;
      painter.assume_blank();
    }
    flush();
  }

  void enter_full() {
    if (!tty || full) return;
    // Cells adopted from the list screen never reached the normal screen:
    // what it shows is still what was saved on the last entry.
    if (!adopted) {
      inline_saved = painter.save();
      inline_cursor = cursor;
    }
    out += entry.enter_full_screen + entry.keypad_on + entry.show_cursor;
    full = true;
    painter.set_mode(Painter::Mode::full_screen);
    set_modes(full_modes);
    repaint_full();
    update_restore_text();
  }

  void leave_full() {
    if (!tty || !full) return;
    painter.reset_attributes();
    out += entry.keypad_off + entry.leave_full_screen + entry.show_cursor;
    full = false;
    painter.set_mode(Painter::Mode::inline_text);
    if (entry.leave_full_screen.empty()) {
      // The terminal has no screen of its own for the list, which covers the
      // lines printed before: they are drawn again on a clear screen.
      out += entry.caps.clear;
      painter.assume_blank();
      painter.set_bottom_row(-1);
      if (inline_saved.shown.size() == static_cast<size_t>(painter.cols()) * painter.rows()) {
        painter.paint(inline_saved.shown.data(), painter.cols(), painter.rows());
      } else {
        inline_cursor = {0, 0};  // resized meanwhile: the lines are gone
      }
      painter.move_cursor(inline_cursor.x, inline_cursor.y);
    } else {
      painter.restore(inline_saved);
    }
    cursor = inline_cursor;
    adopt_next = true;
    flush();
    // The normal screen was resized under the full screen: its lines moved
    // as after a resize in the normal screen.
    if (resized_in_full && !entry.leave_full_screen.empty()) follow_inline_resize();
    resized_in_full = false;
    set_modes(keys_modes);
    update_restore_text();
  }

  // Signals noted by the handlers, acted on here in the main thread.
  void check_events() {
    if (!owns_tty || restored) return;
    if (terminal_signals::take_resized()) {
      term_size = read_size();
      size = term_size;
      resized = true;
      painter.resize(term_size.cols, term_size.rows);
      if (full && !handed) repaint_full();
      if (!full && !handed) follow_inline_resize();
      if (full) resized_in_full = true;
    }
    if (terminal_signals::take_continued() && !handed) {
      set_modes(full ? full_modes : keys_modes);
      // The shell wrote on the normal screen meanwhile and left its cursor on
      // a fresh line: the program's end must come below that.
      const CellPos at = query_cursor();
      if (full) {
        inline_saved.bottom_row = std::max(inline_saved.bottom_row, at.y - 1);
        out += entry.enter_full_screen + entry.keypad_on;
        repaint_full();
      } else if (shifted) {
        // The shell's lines lie between ours and the fresh line the cursor
        // is on now; the driver's cursor row goes on there.
        row_offset = driver_cursor.y - at.y;
        cursor = at;
        painter.adopt(shifted_view(inline_cells.data(), inline_cols, inline_rows), inline_cols,
                      term_size.rows);
        painter.assume_blank_row(at.y);
        painter.set_bottom_row(at.y - 1);
        painter.forget_cursor();
        painter.forget_attributes();
      } else {
        resume_inline(at);
      }
      update_restore_text();
    }
  }

  // The terminal moved the normal screen's lines as it saw fit (pushed some
  // into the scrollback, pulled some back, wrapped them again): the cursor is
  // still on the driver's cursor row, so that row and the rows above are
  // taken as where the terminal shows them now, and output goes on below.
  void follow_inline_resize() {
    if (inline_cells.empty()) return;
    const CellPos at = query_cursor();
    shifted = true;
    row_offset = driver_cursor.y - at.y;
    cursor = at;
    const Cell* view_cells = shifted_view(inline_cells.data(), inline_cols, inline_rows);
    painter.adopt(view_cells, inline_cols, term_size.rows);
    // Our lowest line on the screen now.
    int bottom = -1;
    for (int t = 0; t <= at.y; ++t) {
      const Cell* row = view_cells + static_cast<std::ptrdiff_t>(t) * inline_cols;
      if (std::any_of(row, row + inline_cols, [](Cell c) { return c.ch != 0x20 && c.ch != 0; }))
        bottom = t;
    }
    painter.set_bottom_row(bottom);
    painter.forget_cursor();
    painter.forget_attributes();
  }

  // The driver scrolled its rows since the last show: first the rows as they
  // were before (the cells moved back down, so that a line ended by the
  // scroll is finished on its own row), then the terminal's scrolls.
  void scroll_pending(const Cell* cells, int cols, int rows) {
    const int k = pending_scrolls;
    pending_scrolls = 0;
    if (k < rows && cols == painter.cols() && rows == painter.rows()) {
      view.assign(painter.shown().begin(), painter.shown().end());
      std::copy(cells, cells + static_cast<std::ptrdiff_t>(rows - k) * cols,
                view.begin() + static_cast<std::ptrdiff_t>(k) * cols);
      painter.paint(view.data(), cols, rows);
    }
    for (int i = 0; i < std::min(k, rows); ++i) painter.scroll_up();
  }

  // The driver's cells as the rows of the terminal (shifted).
  const Cell* shifted_view(const Cell* cells, int cols, int rows) {
    view.assign(static_cast<size_t>(cols) * term_size.rows, Cell{});
    for (int t = 0; t < term_size.rows; ++t) {
      const int r = t + row_offset;
      if (r < 0 || r >= rows) continue;
      std::copy(cells + static_cast<std::ptrdiff_t>(r) * cols,
                cells + static_cast<std::ptrdiff_t>(r + 1) * cols,
                view.begin() + static_cast<std::ptrdiff_t>(t) * cols);
    }
    return view.data();
  }

  // Shows the driver's cells on the normal screen after a resize: scrolls the
  // terminal when the driver's rows in use reach below its bottom.
  void show_shifted(const Cell* cells, int cols, int rows, int x, int y) {
    int lowest = y;
    for (int r = rows - 1; r > lowest; --r) {
      const Cell* row = cells + static_cast<std::ptrdiff_t>(r) * cols;
      if (std::any_of(row, row + cols, [](Cell c) { return !(c == Cell{}) && c.ch != 0; })) {
        lowest = r;
        break;
      }
    }
    const int below = lowest - row_offset - (term_size.rows - 1);
    for (int i = 0; i < below; ++i) painter.scroll_up();
    if (below > 0) row_offset += below;
    painter.paint(shifted_view(cells, cols, rows), cols, term_size.rows);
    painter.move_cursor(x, y - row_offset);
  }

  // Back from a stop in the normal screen, with the real cursor at `at`
  // below what the shell wrote: the screen is scrolled so that the driver's
  // cursor row is that fresh line and our lines sit above the shell's, the
  // way the terminal would look had the shell's lines come before ours.
  void resume_inline(CellPos at) {
    const int lines = at.y - cursor.y;
    if (lines > 0 && !inline_cells.empty()) {
      painter.reset_attributes();
      out += entry.caps.move(term_size.rows - 1, 0) + std::string(lines, '\n');
      flush();
      painter.adopt(inline_cells.data(), inline_cols, inline_rows);
      painter.assume_blank_row(cursor.y);
      painter.set_bottom_row(cursor.y - 1);
    } else {
      // The shell's lines scrolled ours away or lie over them: move all of
      // it up into the scrollback and send our lines again on a clean screen.
      painter.reset_attributes();
      out += entry.caps.move(term_size.rows - 1, 0) + std::string(term_size.rows, '\n');
      flush();
      painter.assume_blank();
      painter.set_bottom_row(-1);
    }
    painter.forget_cursor();
    painter.forget_attributes();
  }

  void show_plain(const Cell* cells, int cols, int rows, int y, bool final_show) {
    std::string text;
    int last = final_show ? rows - 1 : y - 1;
    if (final_show) {
      while (last >= plain_next_row) {
        bool blank = true;
        for (int x = 0; x < cols; ++x)
          blank = blank && (cells[last * cols + x].ch == 0x20 || cells[last * cols + x].ch == 0);
        if (!blank) break;
        --last;
      }
    }
    for (int row = plain_next_row; row <= last && row < rows; ++row) {
      int end = cols;
      while (end > 0 &&
             (cells[row * cols + end - 1].ch == 0x20 || cells[row * cols + end - 1].ch == 0))
        --end;
      for (int x = 0; x < end; ++x) text += plain_glyphs.text[cells[row * cols + x].ch];
      // A row written up to its last column goes on in the next one (raw
      // output wraps there): plain text keeps such a line whole.
      if (end < cols || (final_show && row == last)) text += '\n';
    }
    if (last >= plain_next_row) plain_next_row = last + 1;
    out += text;
    flush();
  }
};

Terminal::Terminal() : impl_(std::make_unique<Impl>()) {
  Impl& t = *impl_;
  const char* term = std::getenv("TERM");
  if (isatty(STDOUT_FILENO) && term && *term && load_terminfo(term, STDOUT_FILENO, t.entry)) {
    t.tty = true;
    t.owns_tty = true;
    t.tty_fd = STDOUT_FILENO;
  }
  if (isatty(STDIN_FILENO)) {
    t.in_fd = STDIN_FILENO;
  } else if (t.tty) {
    t.in_fd = open("/dev/tty", O_RDONLY | O_CLOEXEC);
    t.close_in_fd = t.in_fd >= 0;
  } else {
    t.in_fd = STDIN_FILENO;  // a pipe or file: keys are read as they come
  }
  if (t.in_fd >= 0 && isatty(t.in_fd)) t.tty_fd = t.in_fd;
  if (t.tty && tcgetattr(t.tty_fd, &t.saved) != 0) t.owns_tty = false;
  if (t.owns_tty) {
    t.keys_modes = t.saved;
    t.keys_modes.c_lflag &= ~(ICANON | ECHO);
    t.keys_modes.c_iflag &= ~(ICRNL | INLCR | IGNCR);
    t.keys_modes.c_cc[VMIN] = 1;
    t.keys_modes.c_cc[VTIME] = 0;
    // Full screen: every key reaches the program (Ctrl-C, Ctrl-S, Ctrl-V);
    // only Ctrl-Z keeps its signal, to suspend.
    t.full_modes = t.keys_modes;
    t.full_modes.c_iflag &= ~(IXON | IXOFF | ISTRIP | INPCK | BRKINT);
    t.full_modes.c_lflag &= ~IEXTEN;
    t.full_modes.c_cc[VINTR] = _POSIX_VDISABLE;
    t.full_modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    terminal_signals::watch(t.tty_fd, t.saved);
    t.set_modes(t.keys_modes);
  }
  // Also without a terminal: the last line of plain output is written when
  // the program ends.
  at_exit_terminal = this;
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(restore_at_exit);
  }
  t.keyboard.attach(t.in_fd, t.owns_tty ? terminal_signals::wake_fd() : -1);
  const LocaleCharset charset = user_locale_charset();
  if (charset.utf8) {
    t.keyboard.decoder().set_utf8();
  } else {
    // Output in the locale's character set too: never UTF-8 bytes that the
    // terminal would show as something else.
    t.keyboard.decoder().set_single_byte(charset.high);
    t.painter.set_glyphs(locale_glyphs(charset.high, t.entry.alternate_chars));
    t.plain_glyphs = locale_glyphs(charset.high, "");
  }
  for (const TerminfoKey& key : t.entry.keys)
    t.keyboard.decoder().add_sequence(key.sequence, key.key, key.modifier);
  if (t.tty) {
    t.term_size = t.read_size();
    t.size = t.term_size;
    t.painter.resize(t.term_size.cols, t.term_size.rows);
    t.painter.assume_blank();
    t.cursor = t.query_cursor();
    t.update_restore_text();
  }
}

Terminal::Terminal(const char* term, ScreenSize size, TerminalSink* sink)
    : impl_(std::make_unique<Impl>()) {
  Impl& t = *impl_;
  t.sink = sink;
  t.tty = load_terminfo(term, STDOUT_FILENO, t.entry);
  t.term_size = capped(size);
  t.size = t.term_size;
  t.painter.resize(t.term_size.cols, t.term_size.rows);
  t.painter.assume_blank();
}

Terminal::~Terminal() {
  restore();
  if (at_exit_terminal == this) at_exit_terminal = nullptr;
  if (impl_->close_in_fd) close(impl_->in_fd);
}

ScreenSize Terminal::size() {
  impl_->check_events();
  return impl_->size;
}

void Terminal::set_video_mode(uint8_t mode) {
  Impl& t = *impl_;
  const ScreenSize fixed = video_mode_geometry(mode);
  t.size = fixed.cols > 0 ? fixed : t.term_size;
  if (!t.tty && !t.last_cells.empty()) {
    // The driver clears its cells for the mode change: plain output writes
    // what they held now, the unfinished last line included, and goes on
    // from the cursor's row.
    t.show_plain(t.last_cells.data(), t.last_cols, t.last_rows, 0, true);
    t.plain_next_row = std::min(t.plain_next_row, t.cursor.y);
    t.last_cells.clear();
  }
  // The driver clears its cells for a mode change; the messages on the normal
  // screen stay, so they are no longer taken as ours to repaint.
  if (t.tty && !t.full && !(mode & 0x80)) t.painter.assume_blank();
}

CellPos Terminal::cursor() {
  return impl_->cursor;
}

void Terminal::show(const Cell* cells, int cols, int rows, int x, int y) {
  Impl& t = *impl_;
  t.check_events();
  if (t.restored || cols <= 0 || rows <= 0) return;
  if (!t.tty) {
    t.last_cells.assign(cells, cells + static_cast<std::ptrdiff_t>(cols) * rows);
    t.last_cols = cols;
    t.last_rows = rows;
    t.show_plain(cells, cols, rows, y, false);
    t.cursor = {x, y};
    return;
  }
  if (t.handed) return;
  if (!t.full) {
    t.inline_cells.assign(cells, cells + static_cast<std::ptrdiff_t>(cols) * rows);
    t.inline_cols = cols;
    t.inline_rows = rows;
  } else {
    // Kept to draw the list screen anew after a child, a stop or a resize.
    t.last_cells.assign(cells, cells + static_cast<std::ptrdiff_t>(cols) * rows);
    t.last_cols = cols;
    t.last_rows = rows;
    t.last_cursor = {x, y};
    t.last_full = true;
  }
  const bool shifted = t.shifted && !t.full;
  if (t.adopt_next) {
    // The cells hold the list screen, which the normal screen never showed.
    t.adopt_next = false;
    t.adopted = true;
    if (shifted) {
      t.painter.adopt(t.shifted_view(cells, cols, rows), cols, t.term_size.rows);
    } else {
      t.painter.adopt(cells, cols, rows);
    }
    return;
  }
  if (!t.full) {
    t.adopted = false;
    t.driver_cursor = {x, y};
  }
  if (shifted) {
    t.show_shifted(cells, cols, rows, x, y);
    y -= t.row_offset;
  } else {
    if (!t.full && t.pending_scrolls > 0) t.scroll_pending(cells, cols, rows);
    t.painter.paint(cells, cols, rows);
    t.painter.move_cursor(x, y);
  }
  if (!t.full)
    t.cursor = {std::clamp(x, 0, t.term_size.cols - 1), std::clamp(y, 0, t.term_size.rows - 1)};
  t.flush();
  t.update_restore_text();
}

void Terminal::scrolled_up() {
  Impl& t = *impl_;
  if (t.restored || t.handed) return;
  if (!t.tty) {
    if (t.plain_next_row > 0) --t.plain_next_row;
    return;
  }
  if (t.full) return;
  if (t.shifted) {
    // The driver's rows moved up; the terminal's stay until a row in use
    // falls below its bottom.
    --t.row_offset;
    --t.driver_cursor.y;
    return;
  }
  if (t.size.rows != t.term_size.rows) return;
  // Done at the next show, after what the driver wrote before the scroll.
  ++t.pending_scrolls;
}

void Terminal::bell() {
  Impl& t = *impl_;
  if (!t.tty || t.restored) return;
  t.out += t.entry.bell;
  t.flush();
}

uint16_t Terminal::poll_key() {
  impl_->check_events();
  return impl_->keyboard.poll();
}

uint16_t Terminal::wait_key() {
  Impl& t = *impl_;
  for (;;) {
    t.check_events();
    if (t.resized && t.full) {
      t.resized = false;
      return keys::kResize;
    }
    if (const uint16_t key = t.keyboard.wait()) return key;
    if (t.keyboard.ended()) return keys::kEsc;  // no keyboard: never hang
  }
}

void Terminal::hand_over() {
  Impl& t = *impl_;
  if (!t.owns_tty || t.handed || t.restored) return;
  t.leave_full();
  t.adopt_next = false;
  // The child starts on a fresh line below what the program printed.
  t.out += t.fresh_line(t.painter.bottom_row(), t.cursor);
  t.flush();
  tcsetattr(t.tty_fd, TCSADRAIN, &t.saved);
  t.handed = true;
  terminal_signals::set_handed_over(true);
}

void Terminal::take_back() {
  Impl& t = *impl_;
  if (t.restored) return;
  if (t.handed) {
    t.handed = false;
    terminal_signals::set_handed_over(false);
    if (t.owns_tty) tcflush(t.tty_fd, TCIFLUSH);
    t.keyboard.discard();
    t.set_modes(t.keys_modes);
    // Where the child left the cursor: the program's end comes below that.
    const CellPos at = t.query_cursor();
    t.enter_full();
    t.inline_saved.bottom_row = std::max(t.inline_saved.bottom_row, at.y - 1);
    t.inline_cursor = at;
    t.update_restore_text();
    return;
  }
  t.enter_full();
}

void Terminal::enter_full_screen() {
  if (!impl_->restored && !impl_->handed) impl_->enter_full();
}

void Terminal::leave_full_screen() {
  if (!impl_->restored && !impl_->handed) impl_->leave_full();
}

bool Terminal::full_screen() const {
  return impl_->full;
}

bool Terminal::is_terminal() const {
  return impl_->tty;
}

void Terminal::restore() {
  Impl& t = *impl_;
  if (t.restored) return;
  if (!t.tty) {
    if (!t.last_cells.empty()) t.show_plain(t.last_cells.data(), t.last_cols, t.last_rows, 0, true);
    t.restored = true;
    return;
  }
  if (!t.handed) {
    t.leave_full();
    t.out += t.fresh_line(t.painter.bottom_row(), t.cursor);
    t.flush();
  }
  t.restored = true;
  if (t.owns_tty) {
    tcsetattr(t.tty_fd, TCSADRAIN, &t.saved);
    terminal_signals::unwatch();
  }
}

}  // namespace sonapick
