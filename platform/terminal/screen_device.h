// What the text screen driver needs from the host: a place to show its cell
// buffer, a geometry, a bell and the keyboard. The driver owns the cells; a
// device only displays them (the terminal in platform/terminal/terminal.cpp, an
// in-memory device in tests).
#pragma once

#include <cstdint>

namespace sonapick {

// One screen cell: the code page 437 character, then the PC attribute byte
// (low nibble foreground, bits 4-6 background, bit 7 blink/bright background).
// Host text may hold a character that code page 437 has no glyph for but a
// terminal shows in one cell (host_glyphs in console/cp437.h): unicode is
// then its code point, and ch the '?' shown where the output cannot carry
// it. For every other cell unicode is 0.
struct Cell {
  uint8_t ch = 0x20;
  uint8_t attr = 0x07;
  uint16_t unicode = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 4);

// A PC colour 0-7 (blue 1, red 4) as an ANSI colour (red 1, blue 4), and the
// other way round: the two orders differ by the swap of bits 0 and 2.
constexpr uint8_t pc_ansi_colour(uint8_t colour) {
  constexpr uint8_t kSwapped[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kSwapped[colour & 7];
}

struct ScreenSize {
  int cols = 80;
  int rows = 25;
};

// The geometry that a BIOS video mode fixes: modes 0 and 1 are 40x25; 2, 3
// and 7 are 80x25; 54h is 132x43 and 55h 132x25. Any other mode keeps the
// terminal's size and gives {0, 0}. Bit 7 (keep the screen) never matters.
constexpr ScreenSize video_mode_geometry(uint8_t mode) {
  switch (mode & 0x7F) {
    case 0x00:
    case 0x01:
      return {40, 25};
    case 0x02:
    case 0x03:
    case 0x07:
      return {80, 25};
    case 0x54:
      return {132, 43};
    case 0x55:
      return {132, 25};
    default:
      return {0, 0};
  }
}

struct CellPos {
  int x = 0;  // 0-based column
  int y = 0;  // 0-based row
};

class ScreenDevice {
 public:
  virtual ~ScreenDevice() = default;

  // The geometry of the current video mode.
  virtual ScreenSize size() = 0;
  // The video BIOS set-mode call. Modes that fix a geometry (40x25, 80x25,
  // 132x43, 132x25) change size(); any other mode keeps the terminal's.
  virtual void set_video_mode(uint8_t mode) = 0;
  // Where the hardware cursor is now (read when the driver initialises).
  virtual CellPos cursor() = 0;

  // A sync point: bring the display up to date with the cell buffer
  // (cols x rows cells, row by row) and put the hardware cursor at (x, y).
  virtual void show(const Cell* cells, int cols, int rows, int x, int y) = 0;
  // The whole screen moved up one row since the last show (the scroll of raw
  // output at the bottom row), so that a device can scroll instead of redraw.
  virtual void scrolled_up() {}
  // The bell: sounds, moves nothing.
  virtual void bell() = 0;

  // A waiting key word (scan code high, character low), or 0 at once.
  virtual uint16_t poll_key() = 0;
  // Waits for the next key word.
  virtual uint16_t wait_key() = 0;
};

}  // namespace sonapick
