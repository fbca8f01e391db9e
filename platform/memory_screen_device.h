// A screen device in memory, for tests: a fixed geometry, a queue of keys,
// and a record of what was shown and how often the bell rang.
#pragma once

#include <deque>
#include <vector>

#include "platform/screen_device.h"

namespace sonapick {

class MemoryScreenDevice : public ScreenDevice {
 public:
  explicit MemoryScreenDevice(int cols = 80, int rows = 25) : size_{cols, rows} {}

  ScreenSize size() override { return size_; }
  void set_video_mode(uint8_t mode) override {
    modes.push_back(mode);
    switch (mode & 0x7F) {
      case 0:
      case 1:
        size_ = {40, 25};
        break;
      case 2:
      case 3:
      case 7:
        size_ = {80, 25};
        break;
      case 0x54:
        size_ = {132, 43};
        break;
      case 0x55:
        size_ = {132, 25};
        break;
      default:
        break;
    }
  }
  CellPos cursor() override { return start_cursor; }
  void show(const Cell* cells, int cols, int rows, int x, int y) override {
    shown.assign(cells, cells + cols * rows);
    shown_cursor = {x, y};
    ++show_count;
  }
  void scrolled_up() override { ++scroll_count; }
  void bell() override { ++bells; }
  uint16_t poll_key() override {
    if (keys.empty()) return 0;
    uint16_t key = keys.front();
    keys.pop_front();
    return key;
  }
  // With no key queued, a wait gives Esc so that a test can never hang.
  uint16_t wait_key() override {
    uint16_t key = poll_key();
    return key ? key : 0x011B;
  }

  void resize(int cols, int rows) { size_ = {cols, rows}; }

  CellPos start_cursor{};
  std::deque<uint16_t> keys;
  std::vector<Cell> shown;
  CellPos shown_cursor{};
  std::vector<uint8_t> modes;
  int show_count = 0;
  int scroll_count = 0;
  int bells = 0;

 private:
  ScreenSize size_;
};

}  // namespace sonapick
