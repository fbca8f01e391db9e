// What the terminal shows and in which mode, apart from the terminal itself.
// It is fed with the console's cells and with what happens to the terminal
// (a resize, a continue after a stop, a child taking the terminal and giving
// it back), appends the bytes to send to a string, and says which line
// modes the terminal needs. It owns no descriptor and handles no signal: the
// Terminal does that and forwards what it learns, and tests feed it events.
//
// Modes:
// - plain: no terminal (a pipe, a file, a type unknown to terminfo); the
//   console's rows go out as plain lines of text once finished.
// - inline_log: the cells are laid over the terminal's normal screen from
//   where the cursor stood at start, as ordinary coloured text that stays
//   after the program ends. A scroll of the cells scrolls the terminal, so
//   earlier shell output moves up instead of being overwritten.
// - full_screen: the alternate screen (or the whole normal screen where the
//   terminal has none), raw keys, the 16 PC colours.
// - handed_over: a child program owns the terminal; nothing is drawn.
// - restored: the terminal is as it was found; nothing more is sent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/painter.h"
#include "platform/terminal/plain_text.h"
#include "platform/terminal/screen_device.h"
#include "platform/terminal/terminfo.h"

namespace sonapick {

enum class TerminalMode { plain, inline_log, full_screen, handed_over, restored };

// The terminal's line discipline that a mode needs: as found (a child's or
// the shell's), keys one by one without echo, or every key raw.
enum class LineModes { as_found, keys, raw };
LineModes line_modes_for(TerminalMode mode);

// The largest screen kept: a terminal may report any size (65535 by 65535
// over a broken connection); what lies beyond is outside the screen.
ScreenSize capped_size(ScreenSize size);

class TerminalScreen {
 public:
  // Asks the terminal where its cursor is now (0-based), after whatever was
  // appended to the output so far has been sent.
  using CursorQuery = std::function<CellPos()>;

  // Plain text, without a terminal; size is the console's.
  TerminalScreen(ScreenSize size, std::string& out);
  // The terminal that entry describes, of the given size, with its cursor
  // at cursor (the start of the inline log).
  TerminalScreen(const TerminfoEntry& entry, ScreenSize size, CellPos cursor, std::string& out,
                 CursorQuery where_is_cursor);
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  TerminalMode mode() const { return mode_; }
  // The geometry the console is to use: the terminal's, or the one a video
  // mode fixed.
  ScreenSize size() const { return size_; }
  ScreenSize terminal_size() const { return term_size_; }
  // Where the console starts writing.
  CellPos cursor() const { return cursor_; }
  // The glyphs for the terminal and for plain text (the locale's character
  // set where it is not UTF-8).
  void set_glyphs(GlyphOutput terminal, GlyphOutput plain);

  // What a signal handler writes to give the terminal back from the mode
  // it is in now (leave the full screen, reset the colours, go to a fresh
  // line below the inline log).
  std::string restore_text() const;

  // The console's side.
  void set_video_mode(uint8_t mode);
  void show(const Cell* cells, int cols, int rows, int x, int y);
  void scrolled_up();
  void bell();

  // The program's side.
  void enter_full_screen();
  void leave_full_screen();
  // Leaves the full screen for a child, with the cursor on a fresh line
  // below the inline log.
  void hand_over();
  // The child has ended and the terminal has the given size: the full
  // screen again (also when it was never handed over), its last cells
  // drawn anew where the size is still theirs.
  void take_back(ScreenSize size);
  // Puts the terminal back as it was found (leaves the full screen, ends on
  // a fresh line).
  void restore();

  // The terminal's side.
  // The terminal now has the given size.
  void resized(ScreenSize size);
  // Running again after a stop, at the given size; the shell may have
  // written on the normal screen meanwhile.
  void continued(ScreenSize size);
  // The program waits for a key: true when the wait is to give the resize
  // key instead (a size change that the full screen has not been told).
  bool key_wait();

 private:
  // A copy of the cells the console showed, with its cursor.
  struct Frame {
    std::vector<Cell> cells;
    int cols = 0;
    int rows = 0;
    CellPos cursor{};
    bool empty() const { return cells.empty(); }
    void keep(const Cell* from, int c, int r, CellPos at);
    bool holds(const Cell* from, int c, int r) const;
  };
  // After entering a blank full screen or a size change there, the cells
  // the console still holds from before are not drawn: those of the normal
  // screen, those of the old size. The program draws anew at once; should
  // it wait for a key first, the cells held back are drawn then.
  enum class Hold { none, normal_screen, old_size };

  bool size_changes(ScreenSize size) const;
  void take_size(ScreenSize size);
  void enter_full();
  void leave_full();
  void draw_full_anew();
  void paint_full(const Frame& frame);
  std::string fresh_line(int bottom_row, CellPos at) const;
  void follow_inline_resize(CellPos at);
  void resume_shifted(CellPos at);
  void resume_inline(CellPos at);
  void scroll_pending(const Cell* cells, int cols, int rows);
  const Cell* shifted_view(const Cell* cells, int cols, int rows);
  void show_shifted(const Cell* cells, int cols, int rows, int x, int y);

  TerminalMode mode_;
  TerminfoEntry entry_;
  std::string& out_;
  CursorQuery where_is_cursor_;
  Painter painter_{entry_.caps, out_};
  PlainText plain_{out_};

  ScreenSize term_size_{80, 25};
  ScreenSize size_{80, 25};
  bool resize_untold_ = false;  // not yet given to the full screen's key wait

  // The normal screen.
  CellPos cursor_{};         // where the terminal's cursor is
  CellPos driver_cursor_{};  // the cursor of the last show, in the console's rows
  Frame inline_;             // the last cells shown on the normal screen
  int pending_scrolls_ = 0;  // scrolls of the console's rows not yet shown
  // After a resize of the normal screen, the console's row r lies on the
  // terminal's row r - row_offset_ (shifted); else on row r.
  bool shifted_ = false;
  int row_offset_ = 0;
  std::vector<Cell> view_;  // the console's rows as the terminal shows them
  // Left the full screen: the next cells hold the list screen, which the
  // normal screen never showed, and are taken as shown there (adopted).
  bool adopt_next_ = false;
  bool adopted_ = false;

  // The full screen.
  Frame full_;                   // the last cells drawn, to draw anew after a child or a stop
  Painter::Saved inline_saved_;  // the normal screen while the full screen is up
  CellPos inline_cursor_{};
  bool resized_in_full_ = false;  // the normal screen's lines moved meanwhile
  Hold hold_ = Hold::none;
  Frame held_;
};

}  // namespace sonapick
