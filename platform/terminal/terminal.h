// The terminal the program runs in, as the console's screen device and as the
// owner that hands the terminal to child programs. What it shows, in which
// mode (plain, inline log, full screen, handed to a child, restored), is the
// business of TerminalScreen; this is the host part around it: standard
// input and output, the line modes, the keyboard, and the signals, whose
// events it forwards.
//
// Every exit path puts the terminal back: the normal end and std::exit
// (atexit), SIGTERM, SIGHUP, SIGINT and SIGQUIT (restore, then end by the
// signal), Ctrl-Z (restore and stop; on return the full screen is drawn again
// and inline output goes on below what the shell printed meanwhile). The
// window's size is read again on every resize, on the return from a stop and
// when a child gives the terminal back.
//
// Without a terminal (standard output not a terminal, TERM unset or unknown)
// the text is printed plainly, one finished row at a time.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/terminal/full_screen.h"
#include "platform/terminal/process.h"
#include "platform/terminal/screen_device.h"

namespace sonapick {

// Where a terminal made for measuring writes.
class TerminalSink {
 public:
  virtual ~TerminalSink() = default;
  virtual void write(const char* data, size_t length) = 0;
};

class Terminal final : public ScreenDevice, public TerminalOwner, public FullScreen {
 public:
  // The process's terminal: standard input and output, the type in TERM.
  Terminal();
  // A terminal of terminfo type term and the given size (at most 1024 by
  // 1024, like any terminal's) that writes to sink
  // and has neither keyboard nor signal handling; a type unknown to terminfo
  // prints plainly.
  Terminal(const char* term, ScreenSize size, TerminalSink* sink);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // ScreenDevice
  ScreenSize size() override;
  void set_video_mode(uint8_t mode) override;
  CellPos cursor() override;
  void show(const Cell* cells, int cols, int rows, int x, int y) override;
  void scrolled_up() override;
  void bell() override;
  uint16_t poll_key() override;
  uint16_t wait_key() override;

  // TerminalOwner: hand_over leaves the full screen for cooked mode, the
  // normal screen and the cursor shown; take_back enters the full screen (the
  // first time too) and draws the last full-screen cells again.
  void hand_over() override;
  void take_back() override;

  // FullScreen. In the full screen, wait_key gives keys::kResize after a
  // change of the window's size (also one made while a child or the shell
  // had the terminal); size() gives the new size (a resize ends the geometry
  // fixed by a video mode).
  void enter_full_screen() override;
  void leave_full_screen() override;
  bool full_screen() const override;
  bool available() const override { return is_terminal(); }

  // A real terminal, not plain output.
  bool is_terminal() const;
  // Puts the terminal back as it was found (done at exit; later output is
  // dropped).
  void restore();
  // A measuring terminal's change of size, as the process's terminal learns
  // of one from SIGWINCH.
  void resized(ScreenSize size);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sonapick
