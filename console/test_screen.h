// Test helpers: a console attached to a small in-memory screen, and readable
// dumps of its rows (text, and attributes as hex digits).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/memory_screen_device.h"

namespace sonapick::testing {

// The characters of one 0-based row; control glyphs are shown as '.'.
inline std::string row_text(const Cell* cells, int cols, int y) {
  std::string out;
  for (int x = 0; x < cols; ++x) {
    uint8_t ch = cells[y * cols + x].ch;
    out.push_back(ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '.');
  }
  return out;
}

// The attribute bytes of one 0-based row, two hex digits per cell.
inline std::string row_attrs(const Cell* cells, int cols, int y) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int x = 0; x < cols; ++x) {
    out.push_back(kHex[cells[y * cols + x].attr >> 4]);
    out.push_back(kHex[cells[y * cols + x].attr & 15]);
  }
  return out;
}

inline std::vector<std::string> screen_text(const Cell* cells, int cols, int rows) {
  std::vector<std::string> out;
  for (int y = 0; y < rows; ++y) out.push_back(row_text(cells, cols, y));
  return out;
}

// The process-wide console on a fresh cols x rows memory screen.
class ConsoleTest : public ::testing::Test {
 protected:
  void attach(int cols, int rows) {
    device_ = std::make_unique<MemoryScreenDevice>(cols, rows);
    console_attach(device_.get());
  }
  void SetUp() override { attach(10, 4); }
  void TearDown() override {
    console_set_tap(nullptr);
    console_attach(nullptr);
  }
  // Feeds bytes through putch, initialising the console on the first one.
  void feed(const std::string& bytes) {
    for (char c : bytes) putch(static_cast<uint8_t>(c));
  }
  // Initialises the console without printing anything.
  void init() { consoleinit(); }
  std::vector<std::string> text() const {
    return screen_text(console_cells(), ScreenInfo.cols, ScreenInfo.rows);
  }
  std::string attrs(int y) const { return row_attrs(console_cells(), ScreenInfo.cols, y); }
  Cell cell(int x, int y) const { return console_cells()[y * ScreenInfo.cols + x]; }
  MemoryScreenDevice& device() { return *device_; }

  std::unique_ptr<MemoryScreenDevice> device_;
};

}  // namespace sonapick::testing
