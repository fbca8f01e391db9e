// A screen device in memory, for tests: a fixed geometry, a queue of keys,
// and a record of what was shown and how often the bell rang. It is also a
// full screen: a resize while the full screen is held queues keys::kResize.
#pragma once

#include <deque>
#include <vector>

#include "platform/terminal/full_screen.h"
#include "platform/terminal/key_words.h"
#include "platform/terminal/screen_device.h"

namespace sonapick {

class MemoryScreenDevice : public ScreenDevice, public FullScreen {
 public:
  explicit MemoryScreenDevice(int cols = 80, int rows = 25) : size_{cols, rows} {}

  ScreenSize size() override { return size_; }
  void set_video_mode(uint8_t mode) override {
    modes.push_back(mode);
    const ScreenSize fixed = video_mode_geometry(mode);
    if (fixed.cols > 0) size_ = fixed;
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
    return key ? key : sonapick::keys::kEsc;
  }

  void enter_full_screen() override {
    full = true;
    ++full_screen_entries;
  }
  void leave_full_screen() override { full = false; }
  bool full_screen() const override { return full; }

  void resize(int cols, int rows) {
    size_ = {cols, rows};
    if (full) keys.push_back(sonapick::keys::kResize);
  }

  CellPos start_cursor{};
  std::deque<uint16_t> keys;
  std::vector<Cell> shown;
  CellPos shown_cursor{};
  std::vector<uint8_t> modes;
  int show_count = 0;
  int scroll_count = 0;
  int bells = 0;
  bool full = false;
  int full_screen_entries = 0;

 private:
  ScreenSize size_;
};

}  // namespace sonapick
