// The text screen driver: a cell buffer that stands for the PC's text video
// memory (cols x rows cells of character and attribute, row by row), its own
// cursor, a current attribute and an insert mode. The device only displays the
// cells and is brought up to date at the sync points (synccursor, clrscr,
// getkey, screendone and the callers of synccursor).
//
// Public coordinates are 1-based unless an operation says 0-based. Positions,
// rectangles and blocks that lie partly off the screen are clipped: only the
// cells on the screen are read or written, so no caller can reach outside the
// cell buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/terminal/screen_device.h"

namespace sonapick {

// The screen geometry as the rest of the program reads it; refreshed by
// every consoleinit.
struct ScreenInfoType {
  int16_t cols = 80;
  int16_t rows = 25;
};

class Screen {
 public:
  Screen();

  // Back to the program-start state: not initialised, NeedsInit set, no
  // caller-supplied cells. A null device stands for an 80x25 screen that shows
  // nothing and has no keys.
  void attach(ScreenDevice* device);
  // Test support: draw in these cells instead of the driver's own when they
  // are enough for the geometry found at the next screeninit.
  void use_cells(Cell* cells, std::size_t count);
  void consoleinit();
  int screeninit();
  void screendone();
  void setvideomode(uint8_t mode);
  void textmode(uint8_t mode);

  int gotoxy(int x, int y, bool sync = false);
  int wherex() const { return cur_x_ + 1; }
  int wherey() const { return cur_y_ + 1; }
  void textattr(uint8_t attr) { attr_ = attr; }
  uint8_t getattr() const { return attr_; }
  void clreol();
  void clrbol();
  void clrscr(uint8_t attr);
  void rawputch(uint8_t c);
  void rawcputs(const char* s);
  void delchar();
  void setinsert(bool on) { insert_mode_ = on; }
  void scrollup(uint8_t n, uint8_t attr, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
  void scrolldown(uint8_t n, uint8_t attr, uint8_t left, uint8_t top, uint8_t right,
                  uint8_t bottom);
  int movetext(int l, int t, int r, int b, int dl, int dt);
  int gettext(int l, int t, int r, int b, Cell* buf) const;
  int puttext(int l, int t, int r, int b, const Cell* buf);
  void synccursor();
  uint16_t getkey();
  uint16_t pollkey();

  bool needs_init() const { return needs_init_; }
  bool initialised() const { return initialised_; }
  bool insert_mode() const { return insert_mode_; }
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  const Cell* cells() const { return cells_; }
  // The geometry as of the last consoleinit.
  const ScreenInfoType& info() const { return info_; }
  // The device of the last attach, or null.
  ScreenDevice* device() const { return attached_; }

 private:
  Cell* row(int y) { return cells_ + static_cast<std::ptrdiff_t>(y) * cols_; }
  void blank_cells(int y, int x0, int x1, uint8_t attr);
  // Copies the 0-based block x0..x1, y0..y1 by (dx, dy); the part of the block
  // or of its destination that lies off the screen is dropped.
  void move_block(int x0, int y0, int x1, int y1, int dx, int dy);
  // The scrolls in plain ints, so that the whole-screen scroll of a screen
  // wider or taller than 256 cells can use them too.
  void scroll_block_up(int n, uint8_t attr, int left, int top, int right, int bottom);
  void scroll_block_down(int n, uint8_t attr, int left, int top, int right, int bottom);
  void scroll_screen();

  ScreenDevice* attached_ = nullptr;
  ScreenDevice* device_;
  std::vector<Cell> own_cells_;
  Cell* external_cells_ = nullptr;
  std::size_t external_count_ = 0;
  Cell* cells_;
  int cols_ = 80;
  int rows_ = 25;
  int cur_x_ = 0;
  int cur_y_ = 0;
  uint8_t attr_ = 0x07;
  bool insert_mode_ = false;
  bool initialised_ = false;
  bool needs_init_ = true;
  ScreenInfoType info_;
};

}  // namespace sonapick
