// Bytes the terminal device sends for the list screen on a 132x25 screen:
// a full redraw (after a child program or a resize), and the highlight bar
// moving, which repaints one 93-cell row's attributes. The device writes into
// a counting sink with the xterm-256color terminfo entry.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/terminal_ncurses.h"

namespace sonapick {
namespace {

constexpr int kCols = 132;
constexpr int kRows = 25;
constexpr int kLeft = 19;  // 0-based first column of the 93-column list
constexpr int kWidth = 93;

class CountingSink : public TerminalSink {
 public:
  void write(const char*, size_t length) override { bytes += length; }
  size_t bytes = 0;
};

// A list screen: a frame, rows of entries in two colours, a status line.
std::vector<Cell> list_screen() {
  std::vector<Cell> cells(kCols * kRows, Cell{0x20, 0x07});
  auto put = [&](int x, int y, const std::string& text, uint8_t attr) {
    for (unsigned char c : text) cells[y * kCols + x++] = Cell{c, attr};
  };
  put(kLeft, 3, "\xC9" + std::string(kWidth - 2, '\xCD') + "\xBB", 0x1B);
  for (int y = 4; y < kRows - 4; ++y) {
    char entry[128];
    std::snprintf(entry, sizeof entry, " SONG%04d.MOD  %-40s %6dK %3d %3d ", y,
                  "Some title of a module from the scene", y * 37, 31, 64);
    put(kLeft, y, "\xBA", 0x1B);
    put(kLeft + 1, y, std::string(entry).substr(0, kWidth - 2), y % 2 ? 0x1F : 0x1E);
    put(kLeft + kWidth - 1, y, "\xBA", 0x1B);
  }
  put(kLeft, kRows - 4, "\xC8" + std::string(kWidth - 2, '\xCD') + "\xBC", 0x1B);
  put(kLeft, kRows - 2, " Search Spec: *.MOD   F1 Help  Esc Quit", 0x70);
  return cells;
}

void BM_FullRedraw(benchmark::State& state) {
  CountingSink sink;
  Terminal terminal("xterm-256color", {kCols, kRows}, &sink);
  const std::vector<Cell> screen = list_screen();
  terminal.enter_full_screen();
  terminal.show(screen.data(), kCols, kRows, 0, kRows - 1);
  size_t bytes = 0;
  for (auto _ : state) {
    const size_t before = sink.bytes;
    terminal.leave_full_screen();
    terminal.enter_full_screen();  // back from a child: drawn anew
    bytes += sink.bytes - before;
  }
  state.counters["bytes_per_redraw"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullRedraw);

void BM_RowAttributeRepaint(benchmark::State& state) {
  CountingSink sink;
  Terminal terminal("xterm-256color", {kCols, kRows}, &sink);
  const std::vector<Cell> plain = list_screen();
  std::vector<Cell> highlighted = plain;
  const int row = 10;
  for (int x = kLeft; x < kLeft + kWidth; ++x) highlighted[row * kCols + x].attr = 0x70;
  terminal.enter_full_screen();
  terminal.show(plain.data(), kCols, kRows, 0, kRows - 1);
  size_t bytes = 0;
  bool on = false;
  for (auto _ : state) {
    on = !on;
    const size_t before = sink.bytes;
    terminal.show((on ? highlighted : plain).data(), kCols, kRows, 0, kRows - 1);
    bytes += sink.bytes - before;
  }
  state.counters["bytes_per_row_repaint"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.counters["cells_in_row"] = kWidth;
}
BENCHMARK(BM_RowAttributeRepaint);

// The start-up log: 100 coloured lines printed at the bottom of an 80x25
// terminal, each scrolling the screen, against the bytes of their text.
void BM_Log(benchmark::State& state) {
  size_t bytes = 0;
  size_t text = 0;
  for (auto _ : state) {
    CountingSink sink;
    Terminal terminal("xterm-256color", {80, 25}, &sink);
    Console console(&terminal);
    text = 0;
    for (int i = 0; i < 100; ++i) {
      char path[64];
      std::snprintf(path, sizeof path, "/home/user/music/mods%02d/*.MOD", i);
      const std::string found = std::to_string(i * 7);
      console.screen().textattr(0x03);
      console.cputs("Scanning ");
      console.screen().textattr(0x0E);
      console.cputs(path);
      console.screen().textattr(0x0F);
      console.cputs("...");
      console.screen().textattr(0x03);
      console.cputs("Found");
      console.screen().textattr(0x0F);
      console.cputs(": ");
      console.screen().textattr(0x0E);
      console.cputs(found.c_str());
      console.cputs("\r\n");
      text += 9 + std::string(path).size() + 3 + 5 + 2 + found.size() + 1;
    }
    bytes = sink.bytes;
  }
  state.counters["log_bytes"] = static_cast<double>(bytes);
  state.counters["log_text_bytes"] = static_cast<double>(text);
}
BENCHMARK(BM_Log);

}  // namespace
}  // namespace sonapick
