#include "console/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal/key_words.h"

namespace sonapick {
namespace {

// Stands in until a device is attached: an 80x25 screen that shows nothing.
class NullScreenDevice : public ScreenDevice {
 public:
  ScreenSize size() override { return {}; }
  void set_video_mode(uint8_t) override {}
  CellPos cursor() override { return {}; }
  void show(const Cell*, int, int, int, int) override {}
  void bell() override {}
  uint16_t poll_key() override { return 0; }
  uint16_t wait_key() override { return keys::kEsc; }
};

NullScreenDevice null_device;

// Geometry limits of the cell buffer: at least one cell, and what a 16-bit
// signed count can hold.
constexpr int kMaxSide = 32767;

Cell blank(uint8_t attr) {
  return Cell{0x20, attr};
}

}  // namespace

Screen::Screen() : device_(&null_device), own_cells_(80 * 25), cells_(own_cells_.data()) {}

void Screen::attach(ScreenDevice* device) {
  attached_ = device;
  device_ = device ? device : &null_device;
  external_cells_ = nullptr;
  external_count_ = 0;
  initialised_ = false;
  needs_init_ = true;
  insert_mode_ = false;
  attr_ = 0x07;
  cur_x_ = cur_y_ = 0;
  cols_ = 80;
  rows_ = 25;
  own_cells_.assign(static_cast<std::size_t>(cols_) * rows_, Cell{});
  cells_ = own_cells_.data();
}

void Screen::use_cells(Cell* cells, std::size_t count) {
  external_cells_ = cells;
  external_count_ = cells ? count : 0;
}

void Screen::consoleinit() {
  screeninit();
  textattr(7);
  info_.cols = static_cast<int16_t>(cols_);
  info_.rows = static_cast<int16_t>(rows_);
  needs_init_ = false;
}

int Screen::screeninit() {
  if (initialised_) return -1;
  initialised_ = true;
  ScreenSize size = device_->size();
  int cols = std::clamp(size.cols, 1, kMaxSide);
  int rows = std::clamp(size.rows, 1, kMaxSide);
  std::size_t count = static_cast<std::size_t>(cols) * rows;
  if (external_cells_ && external_count_ >= count) {
    if (cells_ != external_cells_ || cols != cols_ || rows != rows_) {
      std::fill(external_cells_, external_cells_ + count, Cell{});
    }
    cells_ = external_cells_;
  } else if (own_cells_.size() != count || cols != cols_ || cells_ != own_cells_.data()) {
    // The video memory keeps its contents only while the geometry stays.
    own_cells_.assign(count, Cell{});
    cells_ = own_cells_.data();
  }
  cols_ = cols;
  rows_ = rows;
  insert_mode_ = false;
  textattr(7);
  CellPos at = device_->cursor();
  cur_x_ = std::clamp(at.x, 0, cols_ - 1);
  cur_y_ = std::clamp(at.y, 0, rows_ - 1);
  return 0;
}

void Screen::screendone() {
  if (!initialised_) return;
  initialised_ = false;
  synccursor();
}

void Screen::setvideomode(uint8_t mode) {
  device_->set_video_mode(mode);
  // Setting a mode clears the video memory unless bit 7 asks to keep it.
  if (!(mode & 0x80)) {
    std::fill(cells_, cells_ + static_cast<std::size_t>(cols_) * rows_, Cell{});
  }
}

void Screen::textmode(uint8_t mode) {
  screendone();
  setvideomode(mode);
  consoleinit();
}

int Screen::gotoxy(int x, int y, bool sync) {
  int tx = x - 1;
  int ty = y - 1;
  if (sync) {
    if (tx < 0 || tx >= cols_ || ty < 0 || ty >= rows_) return -1;
    cur_x_ = tx;
    cur_y_ = ty;
    synccursor();
    return 0;
  }
  // Unchecked on a PC; here an off-screen target lands on the nearest cell so
  // that the next write stays inside the buffer.
  cur_x_ = std::clamp(tx, 0, cols_ - 1);
  cur_y_ = std::clamp(ty, 0, rows_ - 1);
  return 0;
}

void Screen::blank_cells(int y, int x0, int x1, uint8_t attr) {
  if (y < 0 || y >= rows_) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, cols_ - 1);
  if (x0 > x1) return;
  std::fill(row(y) + x0, row(y) + x1 + 1, blank(attr));
}

void Screen::clreol() {
  blank_cells(cur_y_, cur_x_, cols_ - 1, attr_);
}

void Screen::clrbol() {
  blank_cells(cur_y_, 0, cur_x_ - 1, attr_);
}

void Screen::clrscr(uint8_t attr) {
  std::fill(cells_, cells_ + static_cast<std::size_t>(cols_) * rows_, blank(attr_));
  attr_ = attr;
  gotoxy(1, 1, true);
}

void Screen::scroll_screen() {
  scroll_block_up(1, attr_, 0, 1, cols_ - 1, rows_ - 1);
  device_->scrolled_up();
}

void Screen::rawputch(uint8_t c) {
  switch (c) {
    case 0x00:
      return;
    case 0x07:
      device_->bell();
      return;
    case 0x08:
      if (cur_x_ > 0) --cur_x_;
      return;
    case 0x0A:
      if (++cur_y_ >= rows_) {
        cur_y_ = rows_ - 1;
        scroll_screen();
      }
      return;
    case 0x0D:
      cur_x_ = 0;
      return;
    default:
      break;
  }
  Cell* line = row(cur_y_);
  if (insert_mode_ && cur_x_ < cols_ - 1) {
    std::memmove(line + cur_x_ + 1, line + cur_x_, sizeof(Cell) * (cols_ - 1 - cur_x_));
  }
  line[cur_x_] = Cell{c, attr_};
  if (++cur_x_ >= cols_) {
    cur_x_ = 0;
    if (++cur_y_ >= rows_) {
      cur_y_ = rows_ - 1;
      scroll_screen();
    }
  }
}

void Screen::rawcputs(const char* s) {
  if (!s) return;
  while (*s) rawputch(static_cast<uint8_t>(*s++));
}

void Screen::delchar() {
  Cell* line = row(cur_y_);
  if (cur_x_ < cols_ - 1) {
    std::memmove(line + cur_x_, line + cur_x_ + 1, sizeof(Cell) * (cols_ - 1 - cur_x_));
  }
  line[cols_ - 1] = blank(attr_);
}

void Screen::move_block(int x0, int y0, int x1, int y1, int dx, int dy) {
  // Nothing lands on the screen (and the sums below stay small).
  if (dx <= -cols_ || dx >= cols_ || dy <= -rows_ || dy >= rows_) return;
  // Clip the source to the screen, then to where its destination is on it.
  x0 = std::max({x0, 0, -dx});
  y0 = std::max({y0, 0, -dy});
  x1 = std::min({x1, cols_ - 1, cols_ - 1 - dx});
  y1 = std::min({y1, rows_ - 1, rows_ - 1 - dy});
  if (x0 > x1 || y0 > y1) return;
  std::size_t width = sizeof(Cell) * (x1 - x0 + 1);
  // Rows in the order that keeps an overlapping vertical move intact;
  // memmove does the same within a row.
  if (dy < 0) {
    for (int y = y0; y <= y1; ++y) std::memmove(row(y + dy) + x0 + dx, row(y) + x0, width);
  } else {
    for (int y = y1; y >= y0; --y) std::memmove(row(y + dy) + x0 + dx, row(y) + x0, width);
  }
}

void Screen::scroll_block_up(int n, uint8_t attr, int left, int top, int right, int bottom) {
  if (n <= 0) return;
  move_block(left, top, right, bottom, 0, -n);
  int last = std::min(bottom, rows_ - 1);
  for (int y = std::max(last - n + 1, 0); y <= last; ++y) blank_cells(y, left, right, attr);
}

void Screen::scroll_block_down(int n, uint8_t attr, int left, int top, int right, int bottom) {
  if (n <= 0) return;
  move_block(left, top, right, bottom, 0, n);
  for (int y = top; y <= top + n - 1 && y < rows_; ++y) blank_cells(y, left, right, attr);
}

void Screen::scrollup(uint8_t n, uint8_t attr, uint8_t left, uint8_t top, uint8_t right,
                      uint8_t bottom) {
  scroll_block_up(n, attr, left, top, right, bottom);
}

void Screen::scrolldown(uint8_t n, uint8_t attr, uint8_t left, uint8_t top, uint8_t right,
                        uint8_t bottom) {
  scroll_block_down(n, attr, left, top, right, bottom);
}

int Screen::movetext(int l, int t, int r, int b, int dl, int dt) {
  // A coordinate below 1 counts as 1.
  l = std::max(l, 1);
  t = std::max(t, 1);
  r = std::max(r, 1);
  b = std::max(b, 1);
  dl = std::max(dl, 1);
  dt = std::max(dt, 1);
  move_block(l - 1, t - 1, r - 1, b - 1, dl - l, dt - t);
  return 1;
}

namespace {

// Calls copy(screen cell, buffer cell) for every on-screen cell of the 1-based
// inclusive rectangle, in which a coordinate below 1 counts as 1. The buffer
// keeps the layout of the whole rectangle; cells off the screen are skipped.
template <typename Copy>
void ForEachRectCell(int l, int t, int r, int b, int cols, int rows, Copy copy) {
  l = std::max(l, 1);
  t = std::max(t, 1);
  r = std::max(r, 1);
  b = std::max(b, 1);
  if (l > r || t > b) return;
  const std::ptrdiff_t width = r - l + 1;
  for (int y = t; y <= std::min(b, rows); ++y) {
    for (int x = l; x <= std::min(r, cols); ++x) {
      copy(static_cast<std::ptrdiff_t>(y - 1) * cols + x - 1, (y - t) * width + (x - l));
    }
  }
}

}  // namespace

int Screen::gettext(int l, int t, int r, int b, Cell* buf) const {
  if (!buf) return 1;
  ForEachRectCell(l, t, r, b, cols_, rows_,
                  [&](std::ptrdiff_t cell, std::ptrdiff_t at) { buf[at] = cells_[cell]; });
  return 1;
}

int Screen::puttext(int l, int t, int r, int b, const Cell* buf) {
  if (!buf) return 1;
  ForEachRectCell(l, t, r, b, cols_, rows_,
                  [&](std::ptrdiff_t cell, std::ptrdiff_t at) { cells_[cell] = buf[at]; });
  return 1;
}

void Screen::synccursor() {
  device_->show(cells_, cols_, rows_, cur_x_, cur_y_);
}

uint16_t Screen::getkey() {
  synccursor();
  // A key word of 0 (Ctrl-Break on a PC) is dropped rather than returned.
  uint16_t key;
  do {
    key = device_->wait_key();
  } while (key == 0);
  return key;
}

uint16_t Screen::pollkey() {
  return device_->poll_key();
}

}  // namespace sonapick
