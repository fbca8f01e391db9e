#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/posix/write_all.h"
#include "platform/terminal/keyboard_input.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_screen.h"
#include "platform/terminal/terminfo.h"

namespace sonapick {
namespace {

// How long the terminal may take to report the cursor position.
constexpr int kReportWaitMs = 300;

Terminal* at_exit_terminal = nullptr;

void restore_at_exit() {
  if (at_exit_terminal) at_exit_terminal->restore();
}

}  // namespace

// The host part: descriptors, line modes, signals and the keyboard. What
// the terminal shows, and every decision about it, is the screen's.
struct Terminal::Impl {
  bool tty = false;       // terminfo drawing (else plain text)
  bool owns_tty = false;  // the process's terminal: modes, signals, keys
  int out_fd = STDOUT_FILENO;
  int in_fd = -1;
  int tty_fd = -1;
  bool close_in_fd = false;
  TerminalSink* sink = nullptr;
  TerminfoEntry entry;
  std::string out;
  termios saved{};
  termios keys_modes{};
  termios raw_modes{};
  std::optional<LineModes> applied;  // the line modes set last (none: unknown)
  std::string restore_text;          // as given to the signal handlers
  KeyboardInput keyboard;
  std::optional<TerminalScreen> screen;

  void flush() {
    if (out.empty()) return;
    if (sink) {
      sink->write(out.data(), out.size());
    } else {
      write_all(out_fd, out.data(), out.size());
    }
    out.clear();
  }

  void set_line_modes(LineModes modes) {
    if (!owns_tty || applied == modes) return;
    const termios& wanted = modes == LineModes::raw    ? raw_modes
                            : modes == LineModes::keys ? keys_modes
                                                       : saved;
    tcsetattr(tty_fd, TCSADRAIN, &wanted);
    terminal_signals::set_resume_modes(wanted);
    applied = modes;
  }

  // After each step of the screen: its bytes sent, the line modes and the
  // signal handlers' restore text as its mode wants them.
  void settle() {
    flush();
    if (!owns_tty) return;
    set_line_modes(line_modes_for(screen->mode()));
    std::string text = screen->restore_text();
    if (text != restore_text) {
      restore_text = std::move(text);
      terminal_signals::set_restore_text(restore_text.data(), restore_text.size());
    }
  }

  ScreenSize read_size() const {
    winsize ws{};
    if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      return capped_size({ws.ws_col, ws.ws_row});
    }
    if (entry.cols > 0 && entry.rows > 0) return capped_size({entry.cols, entry.rows});
    return {80, 25};
  }

  // Asks the terminal where its cursor is, on a screen of the given size.
  CellPos query_cursor(ScreenSize size) {
    if (tty_fd < 0 || in_fd != tty_fd) return fallback_cursor(size);
    // The report is read as keys are: one by one, without echo.
    if (applied == LineModes::as_found) set_line_modes(LineModes::keys);
    out += "\x1B[6n";
    flush();
    CellPos at;
    if (!keyboard.read_cursor_report(kReportWaitMs, at)) return fallback_cursor(size);
    at.x = std::clamp(at.x, 0, size.cols - 1);
    at.y = std::clamp(at.y, 0, size.rows - 1);
    return at;
  }

  // Without a report: a fresh line at the bottom of the screen.
  CellPos fallback_cursor(ScreenSize size) {
    out += entry.caps.move(size.rows - 1, 0) + "\n";
    flush();
    return {0, size.rows - 1};
  }

  void make_screen(ScreenSize size, CellPos cursor) {
    screen.emplace(entry, size, cursor, out,
                   [this] { return query_cursor(screen->terminal_size()); });
  }

  // What the signal handlers noted, given to the screen.
  void forward_signals() {
    if (!owns_tty || screen->mode() == TerminalMode::restored) return;
    if (terminal_signals::take_resized()) {
      screen->resized(read_size());
      settle();
    }
    if (terminal_signals::take_continued()) {
      // The shell had the terminal: its modes are set again.
      applied.reset();
      set_line_modes(line_modes_for(screen->mode()));
      screen->continued(read_size());
      settle();
    }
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
    t.raw_modes = t.keys_modes;
    t.raw_modes.c_iflag &= ~(IXON | IXOFF | ISTRIP | INPCK | BRKINT);
    t.raw_modes.c_lflag &= ~IEXTEN;
    t.raw_modes.c_cc[VINTR] = _POSIX_VDISABLE;
    t.raw_modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    terminal_signals::watch(t.tty_fd, t.saved);
    t.set_line_modes(LineModes::keys);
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
  GlyphOutput glyphs = utf8_glyphs();
  GlyphOutput plain_glyphs = utf8_glyphs();
  const LocaleCharset charset = user_locale_charset();
  if (charset.utf8) {
    t.keyboard.decoder().set_utf8();
  } else {
    // Output in the locale's character set too: never UTF-8 bytes that the
    // terminal would show as something else.
    t.keyboard.decoder().set_single_byte(charset.high);
    glyphs = locale_glyphs(charset.high, t.entry.alternate_chars);
    plain_glyphs = locale_glyphs(charset.high, "");
  }
  for (const TerminfoKey& key : t.entry.keys)
    t.keyboard.decoder().add_sequence(key.sequence, key.key, key.modifier);
  if (t.tty) {
    const ScreenSize size = t.read_size();
    t.make_screen(size, t.query_cursor(size));
  } else {
    t.screen.emplace(ScreenSize{80, 25}, t.out);
  }
  t.screen->set_glyphs(std::move(glyphs), std::move(plain_glyphs));
  t.settle();
}

Terminal::Terminal(const char* term, ScreenSize size, TerminalSink* sink)
    : impl_(std::make_unique<Impl>()) {
  Impl& t = *impl_;
  t.sink = sink;
  t.tty = load_terminfo(term, STDOUT_FILENO, t.entry);
  if (t.tty) {
    t.make_screen(size, {0, 0});
  } else {
    t.screen.emplace(size, t.out);
  }
}

Terminal::~Terminal() {
  restore();
  if (at_exit_terminal == this) at_exit_terminal = nullptr;
  if (impl_->close_in_fd) close(impl_->in_fd);
}

ScreenSize Terminal::size() {
  impl_->forward_signals();
  return impl_->screen->size();
}

void Terminal::set_video_mode(uint8_t mode) {
  impl_->screen->set_video_mode(mode);
  impl_->settle();
}

CellPos Terminal::cursor() {
  return impl_->screen->cursor();
}

void Terminal::show(const Cell* cells, int cols, int rows, int x, int y) {
  impl_->forward_signals();
  impl_->screen->show(cells, cols, rows, x, y);
  impl_->settle();
}

void Terminal::scrolled_up() {
  impl_->screen->scrolled_up();
}

void Terminal::bell() {
  impl_->screen->bell();
  impl_->flush();
}

uint16_t Terminal::poll_key() {
  impl_->forward_signals();
  return impl_->keyboard.poll();
}

uint16_t Terminal::wait_key() {
  Impl& t = *impl_;
  for (;;) {
    t.forward_signals();
    const bool resized = t.screen->key_wait();
    t.settle();
    if (resized) return keys::kResize;
    if (const uint16_t key = t.keyboard.wait()) return key;
    if (t.keyboard.ended()) return keys::kEsc;  // no keyboard: never hang
  }
}

void Terminal::hand_over() {
  Impl& t = *impl_;
  const TerminalMode before = t.screen->mode();
  t.screen->hand_over();
  t.settle();
  if (t.owns_tty && before != t.screen->mode()) terminal_signals::set_handed_over(true);
}

void Terminal::take_back() {
  Impl& t = *impl_;
  if (t.screen->mode() == TerminalMode::handed_over) {
    if (t.owns_tty) {
      terminal_signals::set_handed_over(false);
      tcflush(t.tty_fd, TCIFLUSH);
    }
    t.keyboard.discard();
    // The child may have changed the window's size, and the size change
    // went to it alone.
    t.screen->take_back(t.owns_tty ? t.read_size() : t.screen->terminal_size());
  } else {
    t.screen->take_back(t.screen->terminal_size());
  }
  t.settle();
}

void Terminal::enter_full_screen() {
  impl_->screen->enter_full_screen();
  impl_->settle();
}

void Terminal::leave_full_screen() {
  impl_->screen->leave_full_screen();
  impl_->settle();
}

bool Terminal::full_screen() const {
  return impl_->screen->mode() == TerminalMode::full_screen;
}

bool Terminal::is_terminal() const {
  return impl_->tty;
}

void Terminal::resized(ScreenSize size) {
  impl_->screen->resized(size);
  impl_->settle();
}

void Terminal::restore() {
  Impl& t = *impl_;
  if (t.screen->mode() == TerminalMode::restored) return;
  t.screen->restore();
  t.flush();
  if (t.owns_tty) {
    tcsetattr(t.tty_fd, TCSADRAIN, &t.saved);
    terminal_signals::unwatch();
  }
}

}  // namespace sonapick
