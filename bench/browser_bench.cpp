// The list screen's cost per key over 4096 entries, on 80x25 and 132x43
// screens: the bytes sent to an xterm-256color terminal (written into a
// counting sink) and the time per key, with the terminal and, for the
// browser's own work, on a screen that shows nothing.
//
// Targets: Down within a page sends no more than the two rows' attribute
// changes (reported beside it as two_rows_bytes: both rows' cells sent once
// with their colours); PgDn no more than one page of rows (page_bytes); each
// key well under 100 us of CPU outside the terminal write.
//
// BM_Paste: 1000 Down keys that arrive together (a paste) are each handled,
// in order, and painted once after the last of them; beside it the same keys
// typed one at a time, each waited for and painted.
#include <benchmark/benchmark.h>

#include <vector>

#include "browser/browser.h"
#include "browser/test_browser.h"
#include "platform/files/memory_file_system.h"
#include "platform/terminal/key_words.h"
#include "platform/terminal/memory_error_output.h"
#include "platform/terminal/terminal.h"

namespace sonapick {
namespace {

class CountingSink : public TerminalSink {
 public:
  void write(const char*, size_t length) override { bytes += length; }
  size_t bytes = 0;
};

// A screen that feeds the keys, then Esc, and shows on a terminal or on
// nothing at all; it notes the sink's count and the paints at the first and
// last key wait, so that the start and the end are left out. Pasted keys
// wait already behind the first one: a poll takes them.
class FeedingScreen : public ScreenDevice, public FullScreen {
 public:
  FeedingScreen(Terminal* terminal, ScreenSize size, CountingSink* sink)
      : terminal_(terminal), size_(size), sink_(sink) {}
  ScreenSize size() override { return terminal_ ? terminal_->size() : size_; }
  void set_video_mode(uint8_t) override {}
  CellPos cursor() override { return {}; }
  void show(const Cell* cells, int cols, int rows, int x, int y) override {
    ++paints_;
    if (terminal_) terminal_->show(cells, cols, rows, x, y);
  }
  void bell() override {}
  uint16_t poll_key() override {
    if (!pasted || next_ == 0 || next_ >= keys.size()) return 0;
    return keys[next_++];
  }
  uint16_t wait_key() override {
    const size_t bytes = sink_ ? sink_->bytes : 0;
    if (next_ == 0) {
      first_bytes = bytes;
      first_paints = paints_;
    }
    if (next_ < keys.size()) return keys[next_++];
    last_bytes = bytes;
    last_paints = paints_;
    return keys::kEsc;
  }
  void enter_full_screen() override {
    if (terminal_) terminal_->enter_full_screen();
  }
  void leave_full_screen() override {
    if (terminal_) terminal_->leave_full_screen();
  }
  bool full_screen() const override { return terminal_ ? terminal_->full_screen() : true; }

  std::vector<uint16_t> keys;
  bool pasted = false;
  size_t first_bytes = 0;
  size_t last_bytes = 0;
  int first_paints = 0;
  int last_paints = 0;

 private:
  size_t next_ = 0;
  int paints_ = 0;
  Terminal* terminal_;
  ScreenSize size_;
  CountingSink* sink_;
};

// The keys of one case: pairs that keep the cursor inside the catalogue.
std::vector<uint16_t> KeysFor(int which, int count) {
  std::vector<uint16_t> keys;
  for (int i = 0; i < count; ++i) {
    switch (which) {
      case 0:  // Down within a page (and back up)
        keys.push_back(i % 2 == 0 ? keys::kDown : keys::kUp);
        break;
      case 1:  // PgDn, over the 4096 entries and round again with Ctrl-Home
        keys.push_back(i % 100 == 99 ? keys::kCtrlHome : keys::kPgDn);
        break;
      case 2:  // one typed search character (and Backspace)
        keys.push_back(i % 2 == 0 ? uint16_t{'S'} : keys::kBackspace);
        break;
      default:  // Space: tag, and the next entry
        keys.push_back(keys::kSpace);
        break;
    }
  }
  return keys;
}

// 4096 entries and the host that the browser runs on, but for its screen.
struct Browsed {
  Browsed() {
    testing::Fill(catalogue, testing::Songs(4096));
    prepared.Dirs = {"/music/mods"};
  }
  void Run(Console& console, FeedingScreen& screen) {
    BrowserHost host;
    host.console = &console;
    host.full_screen = &screen;
    host.files = &files;
    host.errors = &errors;
    RunBrowser(host, prepared, settings);
  }

  Catalogue catalogue;
  MemoryFileSystem files;
  MemoryErrorOutput errors;
  PlayerSettings settings;
  PreparedCatalogue prepared{catalogue};
};

const char* const kNames[] = {"Down", "PgDn", "SearchChar", "Space"};

void BM_Key(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const ScreenSize size{static_cast<int>(state.range(1)), static_cast<int>(state.range(2))};
  const bool terminal_on = state.range(3) != 0;
  constexpr int kKeys = 2000;
  state.SetLabel(std::string(kNames[which]) + (terminal_on ? " terminal" : " own work"));

  Browsed browsed;

  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    browsed.catalogue.ResetViews();
    SortCatalogue(browsed.catalogue);
    CountingSink sink;
    Terminal terminal("xterm-256color", size, &sink);
    FeedingScreen screen(terminal_on ? &terminal : nullptr, size, &sink);
    screen.keys = KeysFor(which, kKeys);
    Console console(&screen);
    state.ResumeTiming();
    browsed.Run(console, screen);
    bytes += screen.last_bytes - screen.first_bytes;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kKeys);
  if (terminal_on) {
    const double width = size.cols == 132 ? 93 : 66;
    const double page_rows = size.rows - 9;
    state.counters["bytes_per_key"] =
        benchmark::Counter(static_cast<double>(bytes) / kKeys, benchmark::Counter::kAvgIterations);
    // A row's cells once, each glyph up to 3 bytes, and a colour change (up
    // to 12 bytes) for each of its 5 field groups and 4 to 7 separators.
    const double row_bytes = width * 3 + 12 * 12;
    state.counters["two_rows_bytes"] = 2 * row_bytes;
    state.counters["page_bytes"] = page_rows * row_bytes;
  }
}

void Cases(benchmark::internal::Benchmark* b) {
  for (int which = 0; which < 4; ++which)
    for (auto [cols, rows] : {std::pair{80, 25}, std::pair{132, 43}})
      for (int terminal_on : {0, 1}) b->Args({which, cols, rows, terminal_on});
}
BENCHMARK(BM_Key)->Apply(Cases)->Unit(benchmark::kMicrosecond);

void BM_Paste(benchmark::State& state) {
  const bool pasted = state.range(0) != 0;
  const ScreenSize size{static_cast<int>(state.range(1)), static_cast<int>(state.range(2))};
  constexpr int kKeys = 1000;
  state.SetLabel(pasted ? "pasted" : "typed one at a time");

  Browsed browsed;

  size_t bytes = 0;
  int paints = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CountingSink sink;
    Terminal terminal("xterm-256color", size, &sink);
    FeedingScreen screen(&terminal, size, &sink);
    screen.keys.assign(kKeys, keys::kDown);
    screen.pasted = pasted;
    Console console(&screen);
    state.ResumeTiming();
    browsed.Run(console, screen);
    state.PauseTiming();
    bytes += screen.last_bytes - screen.first_bytes;
    paints = screen.last_paints - screen.first_paints;
    state.ResumeTiming();
  }
  if (pasted && paints != 1) state.SkipWithError("a paste was painted more than once");
  state.counters["paints"] = paints;
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Paste)
    ->ArgsProduct({{1, 0}, {80}, {25}})
    ->Args({1, 132, 43})
    ->Args({0, 132, 43})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sonapick
