// Test helpers: a console of the test's own on a small in-memory screen, and
// readable dumps of its rows (text, and attributes as hex digits).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/terminal/memory_screen_device.h"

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

// A console of its own on a fresh cols x rows memory screen.
class ConsoleTest : public ::testing::Test {
 protected:
  void attach(int cols, int rows) {
    console_.reset();
    device_ = std::make_unique<MemoryScreenDevice>(cols, rows);
    console_ = std::make_unique<Console>(device_.get());
  }
  void SetUp() override { attach(10, 4); }
  void TearDown() override {
    console_.reset();
    device_.reset();
  }
  Console& console() { return *console_; }
  Screen& screen() { return console_->screen(); }
  void set_tap(std::string* tap) { console().set_tap(tap); }
  const Cell* cells() { return console().cells(); }
  // Feeds bytes through putch, initialising the console on the first one.
  void feed(const std::string& bytes) {
    for (char c : bytes) console().putch(static_cast<uint8_t>(c));
  }
  // Initialises the console without printing anything.
  void init() { screen().consoleinit(); }
  std::vector<std::string> text() const {
    return screen_text(console_->cells(), console_->info().cols, console_->info().rows);
  }
  std::string attrs(int y) const { return row_attrs(console_->cells(), console_->info().cols, y); }
  Cell cell(int x, int y) const { return console_->cells()[y * console_->info().cols + x]; }
  MemoryScreenDevice& device() { return *device_; }

  std::unique_ptr<MemoryScreenDevice> device_;
  std::unique_ptr<Console> console_;
};

}  // namespace sonapick::testing
