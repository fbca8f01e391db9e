// Feeds arbitrary bytes to the console on screens of several sizes and checks
// after every step that the cursor is on the screen, that the published
// geometry matches, and that the guard cells around the cell buffer are
// untouched.
//
// Input: byte 0 picks the screen size (low 4 bits) and the mode (bit 4):
// text mode sends every following byte through putch; primitive mode reads
// the rest as calls of the raw driver primitives with arbitrary arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "platform/terminal/memory_screen_device.h"

namespace {

using namespace sonapick;

constexpr ScreenSize kSizes[] = {
    {1, 1},  {40, 25}, {80, 25}, {132, 43}, {2, 1},   {1, 3},  {7, 5},   {13, 2},
    {80, 1}, {3, 60},  {81, 24}, {300, 3},  {5, 300}, {16, 9}, {255, 2}, {132, 60},
};
constexpr std::size_t kGuard = 64;
constexpr Cell kCanary{0xA5, 0x5A};

struct Reader {
  const uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  bool more() const { return pos < size; }
  uint8_t u8() { return pos < size ? data[pos++] : 0; }
  int s8() { return static_cast<int8_t>(u8()); }
};

void check(const Console& console, const std::vector<Cell>& storage, std::size_t cells,
           const ScreenSize& size) {
  const Screen& screen = console.screen();
  for (std::size_t i = 0; i < kGuard; ++i) {
    if (!(storage[i] == kCanary) || !(storage[kGuard + cells + i] == kCanary)) std::abort();
  }
  if (screen.wherex() < 1 || screen.wherex() > size.cols || screen.wherey() < 1 ||
      screen.wherey() > size.rows)
    std::abort();
  if (console.info().cols != size.cols || console.info().rows != size.rows) std::abort();
  if (console.cells() != storage.data() + kGuard) std::abort();
}

// Arguments as a caller might pass them, off the screen included.
int coord(Reader& in) {
  return in.s8();
}

void primitive(Console& console, Reader& in) {
  Screen& screen = console.screen();
  switch (in.u8() % 14) {
    case 0:
      screen.gotoxy(coord(in), coord(in), in.u8() & 1);
      break;
    case 1:
      screen.rawputch(in.u8());
      break;
    case 2:
    case 3: {
      int l = coord(in), t = coord(in), r = coord(in), b = coord(in);
      // The buffer a caller sizes for the rectangle (coordinates below 1
      // count as 1).
      int w = (r < 1 ? 1 : r) - (l < 1 ? 1 : l) + 1;
      int h = (b < 1 ? 1 : b) - (t < 1 ? 1 : t) + 1;
      std::vector<Cell> buf(w > 0 && h > 0 ? static_cast<std::size_t>(w) * h : 0);
      if (buf.empty()) {
        Cell one;
        screen.gettext(l, t, r, b, &one);
        break;
      }
      if (in.u8() & 1) {
        screen.gettext(l, t, r, b, buf.data());
      } else {
        screen.puttext(l, t, r, b, buf.data());
      }
      break;
    }
    case 4: {
      int l = coord(in), t = coord(in), r = coord(in), b = coord(in);
      screen.movetext(l, t, r, b, coord(in), coord(in));
      break;
    }
    case 5:
    case 6: {
      uint8_t n = in.u8(), a = in.u8(), l = in.u8(), t = in.u8(), r = in.u8(), b = in.u8();
      if (in.u8() & 1) {
        screen.scrollup(n, a, l, t, r, b);
      } else {
        screen.scrolldown(n, a, l, t, r, b);
      }
      break;
    }
    case 7:
      screen.setinsert(in.u8() & 1);
      break;
    case 8:
      screen.delchar();
      break;
    case 9:
      screen.clreol();
      break;
    case 10:
      screen.clrbol();
      break;
    case 11:
      screen.clrscr(in.u8());
      break;
    case 12:
      screen.textattr(in.u8());
      break;
    default:
      console.putch(in.u8());
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Reader in{data, size};
  uint8_t head = in.u8();
  const ScreenSize screen = kSizes[head & 15];
  bool primitives = head & 0x10;

  MemoryScreenDevice device(screen.cols, screen.rows);
  device.start_cursor = {screen.cols - 1, screen.rows - 1};
  std::size_t cells = static_cast<std::size_t>(screen.cols) * screen.rows;
  std::vector<Cell> storage(cells + 2 * kGuard, kCanary);
  Console console(&device);
  console.screen().use_cells(storage.data() + kGuard, cells);
  console.screen().consoleinit();
  check(console, storage, cells, screen);

  while (in.more()) {
    if (primitives) {
      primitive(console, in);
    } else {
      console.putch(in.u8());
    }
    check(console, storage, cells, screen);
  }
  if (device.shown_cursor.x < 0 || device.shown_cursor.x >= screen.cols ||
      device.shown_cursor.y < 0 || device.shown_cursor.y >= screen.rows) {
    std::abort();
  }
  return 0;
}
