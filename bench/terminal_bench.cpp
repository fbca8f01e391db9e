// Bytes the terminal device sends, with the xterm-256color terminfo entry,
// next to what ncurses' own optimiser sends for the same screens:
// - the list screen as the browser draws it over 4096 entries: its first
//   draw after the start-up log, a resize from 132x43 to 80x25 and one back;
//   ncurses draws the same cells, resized the same way (target: no more
//   bytes than ncurses for each);
// - a full redraw of the list screen (after a child program) on 80x25 and
//   132x25;
// - the highlight bar moving, which repaints one 93-cell row's attributes;
// - the start-up log, 100 coloured lines that scroll an 80x25 screen.
#include <benchmark/benchmark.h>
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "browser/browser.h"
#include "browser/test_browser.h"
#include "console/console.h"
#include "console/cp437.h"
#include "generated/version.h"
#include "launch/player_settings.h"
#include "platform/files/memory_file_system.h"
#include "platform/terminal/memory_error_output.h"
#include "platform/terminal/terminal.h"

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

// A list screen: a frame, rows of entries in two colours, a status line; the
// list is 93 columns wide, or the whole width on a narrower screen.
std::vector<Cell> list_screen(int cols = kCols) {
  const int width = std::min(kWidth, cols);
  const int left = (cols - width) / 2;
  std::vector<Cell> cells(cols * kRows, Cell{0x20, 0x07});
  auto put = [&](int x, int y, const std::string& text, uint8_t attr) {
    for (unsigned char c : text) cells[y * cols + x++] = Cell{c, attr};
  };
  put(left, 3, "\xC9" + std::string(width - 2, '\xCD') + "\xBB", 0x1B);
  for (int y = 4; y < kRows - 4; ++y) {
    char entry[128];
    std::snprintf(entry, sizeof entry, " SONG%04d.MOD  %-40s %6dK %3d %3d ", y,
                  "Some title of a module from the scene", y * 37, 31, 64);
    std::string text(entry);
    text.resize(width - 2, ' ');
    put(left, y, "\xBA", 0x1B);
    put(left + 1, y, text, y % 2 ? 0x1F : 0x1E);
    put(left + width - 1, y, "\xBA", 0x1B);
  }
  put(left, kRows - 4, "\xC8" + std::string(width - 2, '\xCD') + "\xBC", 0x1B);
  put(left, kRows - 2, " Search Spec: *.MOD   F1 Help  Esc Quit", 0x70);
  return cells;
}

// ncurses on terminal type term, writing into a scratch file, for the bytes
// that its optimiser sends. Glyphs go out as UTF-8.
class NcursesReference {
 public:
  NcursesReference(const char* term, int cols, int rows) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    out_ = std::tmpfile();
    in_ = std::fopen("/dev/null", "r");
    use_env(FALSE);
    screen_ = newterm(term, out_, in_);
    set_term(screen_);
    resize_term(rows, cols);
    start_color();
    use_default_colors();
  }
  ~NcursesReference() {
    endwin();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
    std::setlocale(LC_CTYPE, "C");
  }
  // The bytes of a screen of cells drawn on a terminal of their size (after
  // a resize when it had another): every cell put, then a refresh, as a
  // program draws its screen anew on a resize.
  size_t draw(const std::vector<Cell>& cells, int cols, int rows, CellPos cursor) {
    return bytes([&] {
      if (cols != COLS || rows != LINES) resize_term(rows, cols);
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) put(x, y, cells[static_cast<size_t>(y) * cols + x]);
      }
      move(cursor.y, cursor.x);
      refresh();
    });
  }
  // The colour pair of a PC attribute; inline, black is the terminal's own.
  short pair(uint8_t attr, bool own_black) {
    const short fg = static_cast<short>(pc_ansi_colour(attr & 7) + (attr & 8));
    const short bg = static_cast<short>(pc_ansi_colour((attr >> 4) & 7) + (attr & 0x80 ? 8 : 0));
    const short number = static_cast<short>(1 + attr);
    init_pair(number, own_black && fg == 7 && bg == 0 ? -1 : fg, own_black && bg == 0 ? -1 : bg);
    return number;
  }
  void put(int x, int y, Cell cell, bool own_black = false) {
    const wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), 0};
    cchar_t c;
    setcchar(&c, text, A_NORMAL, pair(cell.attr, own_black), nullptr);
    mvadd_wch(y, x, &c);
  }
  // The bytes sent by f.
  size_t bytes(const std::function<void()>& f) {
    std::fflush(out_);
    const off_t before = lseek(fileno(out_), 0, SEEK_END);
    f();
    std::fflush(out_);
    return static_cast<size_t>(lseek(fileno(out_), 0, SEEK_END) - before);
  }

 private:
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
};

// Stands between the browser and a measuring terminal: notes the terminal's
// bytes and the cells shown at each key wait, and answers the waits with the
// window's resizes in turn, then Esc.
class ResizingScreen : public ScreenDevice, public FullScreen {
 public:
  struct Wait {
    size_t bytes;
    std::vector<Cell> cells;
    int cols, rows;
    CellPos cursor;
  };

  ResizingScreen(Terminal& terminal, const CountingSink& sink, std::vector<ScreenSize> resizes)
      : terminal_(terminal), sink_(sink), resizes_(std::move(resizes)) {}

  ScreenSize size() override { return terminal_.size(); }
  void set_video_mode(uint8_t mode) override { terminal_.set_video_mode(mode); }
  CellPos cursor() override { return terminal_.cursor(); }
  void show(const Cell* cells, int cols, int rows, int x, int y) override {
    shown_.assign(cells, cells + static_cast<std::ptrdiff_t>(cols) * rows);
    cols_ = cols;
    rows_ = rows;
    cursor_ = {x, y};
    terminal_.show(cells, cols, rows, x, y);
  }
  void scrolled_up() override { terminal_.scrolled_up(); }
  void bell() override { terminal_.bell(); }
  uint16_t poll_key() override { return 0; }
  uint16_t wait_key() override {
    waits.push_back({sink_.bytes, shown_, cols_, rows_, cursor_});
    if (next_ < resizes_.size()) terminal_.resized(resizes_[next_++]);
    // The resize key after a resize; Esc (no keyboard) at the end.
    return terminal_.wait_key();
  }
  void enter_full_screen() override {
    entered_bytes = sink_.bytes;
    terminal_.enter_full_screen();
  }
  void leave_full_screen() override { terminal_.leave_full_screen(); }
  bool full_screen() const override { return terminal_.full_screen(); }

  size_t entered_bytes = 0;
  std::vector<Wait> waits;

 private:
  Terminal& terminal_;
  const CountingSink& sink_;
  std::vector<ScreenSize> resizes_;
  size_t next_ = 0;
  std::vector<Cell> shown_;
  int cols_ = 0;
  int rows_ = 0;
  CellPos cursor_{};
};

// The start-up log as the program prints it before the list screen.
void PrintStartupLog(Console& console) {
  const std::pair<uint8_t, const char*> lines[] = {
      {0x1F, "\xAESonapick\xAF - Melodrift v" SONAPICK_VERSION},
      {0x07, "Using /home/user/.config/sonapick/sonapick.cfg..."},
      {0x03, "Using Data File: /home/user/.cache/sonapick/CATALOG.DAT"},
      {0x03, "Scanning /home/user/music/mods/*.MOD...Found: 4096"},
      {0x03, "Reading File Information...4096"},
      {0x03, "Sorting File Information..."},
  };
  for (const auto& [attr, text] : lines) {
    console.screen().textattr(attr);
    console.cputs(text);
    console.screen().textattr(0x07);
    console.cputs("\r\n");
  }
}

void BM_ListScreenStartAndResize(benchmark::State& state) {
  Catalogue catalogue;
  testing::Fill(catalogue, testing::Songs(4096));
  MemoryFileSystem files;
  MemoryErrorOutput errors;
  PlayerSettings settings;
  PreparedCatalogue prepared(catalogue);
  prepared.Dirs = {"/home/user/music/mods"};
  const ScreenSize wide{kCols, 43};
  const ScreenSize narrow{80, 25};

  size_t steps[3] = {};
  std::vector<ResizingScreen::Wait> waits;
  for (auto _ : state) {
    catalogue.ResetViews();
    SortCatalogue(catalogue);
    CountingSink sink;
    Terminal terminal("xterm-256color", wide, &sink);
    ResizingScreen screen(terminal, sink, {narrow, wide});
    Console console(&screen);
    PrintStartupLog(console);
    BrowserHost host;
    host.console = &console;
    host.full_screen = &screen;
    host.files = &files;
    host.errors = &errors;
    RunBrowser(host, prepared, settings);
    if (screen.waits.size() != 3) {
      state.SkipWithError("the browser did not wait three times");
      return;
    }
    steps[0] = screen.waits[0].bytes - screen.entered_bytes;
    steps[1] = screen.waits[1].bytes - screen.waits[0].bytes;
    steps[2] = screen.waits[2].bytes - screen.waits[1].bytes;
    waits = std::move(screen.waits);
  }
  state.counters["first_draw_bytes"] = static_cast<double>(steps[0]);
  state.counters["to_80x25_bytes"] = static_cast<double>(steps[1]);
  state.counters["to_132x43_bytes"] = static_cast<double>(steps[2]);

  // ncurses draws the same screens: entering its screen (with the keypad on,
  // as here) and the first draw, then each resize and the screen drawn anew.
  NcursesReference ncurses("xterm-256color", wide.cols, wide.rows);
  keypad(stdscr, TRUE);
  const char* const names[] = {"ncurses_first_draw_bytes", "ncurses_to_80x25_bytes",
                               "ncurses_to_132x43_bytes"};
  for (size_t i = 0; i < 3; ++i) {
    const ResizingScreen::Wait& w = waits[i];
    state.counters[names[i]] = static_cast<double>(ncurses.draw(w.cells, w.cols, w.rows, w.cursor));
  }
}
BENCHMARK(BM_ListScreenStartAndResize)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state) {
  const int cols = static_cast<int>(state.range(0));
  CountingSink sink;
  Terminal terminal("xterm-256color", {cols, kRows}, &sink);
  const std::vector<Cell> screen = list_screen(cols);
  terminal.enter_full_screen();
  terminal.show(screen.data(), cols, kRows, 0, kRows - 1);
  size_t bytes = 0;
  for (auto _ : state) {
    const size_t before = sink.bytes;
    terminal.leave_full_screen();
    terminal.enter_full_screen();  // back from a child: drawn anew
    bytes += sink.bytes - before;
  }
  state.counters["bytes_per_redraw"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);

  NcursesReference ncurses("xterm-256color", cols, kRows);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < cols; ++x) ncurses.put(x, y, screen[y * cols + x]);
  }
  refresh();
  state.counters["ncurses_bytes_per_redraw"] = static_cast<double>(ncurses.bytes([] {
    clearok(curscr, TRUE);
    refresh();
  }));
}
BENCHMARK(BM_FullRedraw)->Arg(80)->Arg(132);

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

  // The same lines through ncurses, a refresh where the console syncs.
  NcursesReference ncurses("xterm-256color", 80, 25);
  scrollok(stdscr, TRUE);
  idlok(stdscr, TRUE);
  move(24, 0);
  refresh();
  state.counters["ncurses_log_bytes"] = static_cast<double>(ncurses.bytes([&ncurses] {
    for (int i = 0; i < 100; ++i) {
      char path[64];
      std::snprintf(path, sizeof path, "/home/user/music/mods%02d/*.MOD", i);
      const std::string found = std::to_string(i * 7) + "\n";
      const std::pair<uint8_t, const char*> parts[] = {
          {0x03, "Scanning "}, {0x0E, path}, {0x0F, "..."},
          {0x03, "Found"},     {0x0F, ": "}, {0x0E, found.c_str()},
      };
      for (const auto& [attr, part] : parts) {
        attrset(COLOR_PAIR(ncurses.pair(attr, true)));
        addstr(part);
        refresh();
      }
    }
  }));
}
BENCHMARK(BM_Log);

}  // namespace
}  // namespace sonapick
