// The list screen's cost per key at 1,000 and 100,000 entries, on 80x25
// and 132x43 screens: the time per key of the browser's own work, on a
// screen that shows nothing, and (at 1,000 entries) with an xterm-256color
// terminal, with the bytes sent to it (written into a counting sink).
//
// Keys: Down, PgDn, Ctrl-End, a typed search character, Space beside 10,000
// tags (half the entries where there are fewer) and Alt-N. Targets: each at
// most 100 us of the program's own CPU (us_per_key) at 100,000 entries, and
// growing no more than linearly from 1,000; Down within a page sends no
// more than the two rows' attribute changes (reported beside it as
// two_rows_bytes: both rows' cells sent once with their colours); PgDn no
// more than one page of rows (page_bytes).
//
// BM_Paste: 1000 Down keys that arrive together (a paste) are each handled,
// in order, and painted once after the last of them; beside it the same keys
// typed one at a time, each waited for and painted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "browser/browser.h"
#include "browser/tag_list.h"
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

enum KeyCase : int {
  kDownKey,     // Down within a page (and back up)
  kPgDnKey,     // PgDn, round again with Ctrl-Home every 100th key
  kCtrlEndKey,  // Ctrl-End (and back with Ctrl-Home)
  kSearchKey,   // typing "S0099", then taking it back with Backspace
  kSpaceKey,    // Space beside the other tags (tags and untags one entry)
  kAltNKey,     // Alt-N: the titles, the names on disk, the titles...
  kKeyCases,
};
const char* const kNames[] = {"Down", "PgDn", "CtrlEnd", "SearchChar", "Space", "AltN"};

// The keys of one case: each keeps the cursor inside the catalogue.
std::vector<uint16_t> KeysFor(int which, int count) {
  static constexpr uint16_t kTyped[] = {'S', '0', '0', '9', '9'};
  std::vector<uint16_t> keys;
  for (int i = 0; i < count; ++i) {
    switch (which) {
      case kDownKey:
        keys.push_back(i % 2 == 0 ? keys::kDown : keys::kUp);
        break;
      case kPgDnKey:
        keys.push_back(i % 100 == 99 ? keys::kCtrlHome : keys::kPgDn);
        break;
      case kCtrlEndKey:
        keys.push_back(i % 2 == 0 ? keys::kCtrlEnd : keys::kCtrlHome);
        break;
      case kSearchKey:
        keys.push_back(i % 10 < 5 ? kTyped[i % 10] : keys::kBackspace);
        break;
      case kSpaceKey:
        keys.push_back(i % 2 == 0 ? keys::kSpace : keys::kUp);
        break;
      default:
        keys.push_back(keys::kAltN);
        break;
    }
  }
  return keys;
}

// A catalogue of entries S0000000.MOD, S0000001.MOD, ... (list position and
// record index alike), each with a long host name, and the host that the
// browser runs on, but for its screen.
struct Browsed {
  explicit Browsed(int entries) {
    for (int i = 0; i < entries; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "S%07d.MOD", i);
      char host_name[64];
      std::snprintf(host_name, sizeof host_name, "Artist %03d - Song %07d (extended mix).mod",
                    i % 1000, i);
      FileRecord* record = catalogue.AddRecord(0, name, host_name);
      if (record == nullptr) break;
      std::snprintf(record->Description, sizeof record->Description, "Song %d", i);
      record->Format = FormatByte(FormatId::Mod31);
    }
    SortCatalogue(catalogue);
    prepared.Dirs = {"/music/mods"};
  }
  // The list from its first entry, and count tags on the last entries.
  void Reset(int tags) {
    catalogue.ResetViews();
    SortCatalogue(catalogue);
    for (int i = 0; i < tags; ++i)
      ToggleTag(catalogue, static_cast<uint32_t>(catalogue.RecordCount - 1 - i));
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

void BM_Key(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int entries = static_cast<int>(state.range(1));
  const ScreenSize size{static_cast<int>(state.range(2)), static_cast<int>(state.range(3))};
  const bool terminal_on = state.range(4) != 0;
  constexpr int kKeys = 2000;
  state.SetLabel(std::string(kNames[which]) + (terminal_on ? " terminal" : " own work"));

  Browsed browsed(entries);
  if (static_cast<int>(browsed.catalogue.RecordCount) != entries) {
    state.SkipWithError("the catalogue does not take that many entries");
    return;
  }
  // Space: 10,000 tags, or half the entries where there are fewer.
  const int tags = which == kSpaceKey ? std::min(10000, entries / 2) : 0;

  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    browsed.Reset(tags);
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
  state.counters["tags"] = tags;
  state.counters["us_per_key"] =
      benchmark::Counter(static_cast<double>(kKeys), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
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

// The browser's own work at 1,000 and 100,000 entries; the terminal's bytes
// (which do not depend on the number of entries) at 1,000.
void Cases(benchmark::internal::Benchmark* b) {
  for (int which = 0; which < kKeyCases; ++which)
    for (int entries : {1000, 100000})
      for (auto [cols, rows] : {std::pair{80, 25}, std::pair{132, 43}})
        for (int terminal_on : {0, 1})
          if (!terminal_on || entries == 1000) b->Args({which, entries, cols, rows, terminal_on});
}
BENCHMARK(BM_Key)->Apply(Cases)->Unit(benchmark::kMicrosecond);

// The first search key after the list was sorted (at start, after Alt-S or
// Del), which would bring the name search's index of the list up to date
// (a pass over every entry) had the browser not done so before its key
// wait: a start with the key beside the same start without it, the
// difference being the key's own cost. The sorting of the names themselves
// is the catalogue's (catalogue_bench): it is done here before the first run.
void BM_FirstSearchKey(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const bool name_view = state.range(1) != 0;
  const bool search = state.range(2) != 0;
  state.SetLabel(std::string(name_view ? "name view" : "titles") +
                 (search ? ", start and the key" : ", start alone"));
  Browsed browsed(entries);
  FindByName(browsed.catalogue, "S");
  FindByHostName(browsed.catalogue, "S");
  for (auto _ : state) {
    state.PauseTiming();
    browsed.Reset(0);
    FeedingScreen screen(nullptr, {80, 25}, nullptr);
    if (name_view) screen.keys.push_back(keys::kAltN);
    if (search) screen.keys.push_back('S');
    Console console(&screen);
    state.ResumeTiming();
    browsed.Run(console, screen);
  }
}
BENCHMARK(BM_FirstSearchKey)
    ->ArgsProduct({{1000, 100000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_Paste(benchmark::State& state) {
  const bool pasted = state.range(0) != 0;
  const ScreenSize size{static_cast<int>(state.range(1)), static_cast<int>(state.range(2))};
  constexpr int kKeys = 1000;
  state.SetLabel(pasted ? "pasted" : "typed one at a time");

  Browsed browsed(4096);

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
