/*
 * Drives a TerminalScreen through sequences of events with no real terminal: readable markers take
 * the place of the control strings, and a lambda answers the cursor query. The screen appends all
 * its output to one string, which the tests search for markers and for the words drawn in the
 * cells. A table of cases covers how the list screen, a child, a stop, a resize and the end follow
 * one another. Separate tests check the size to use, the text that restores the terminal in each
 * mode, and plain output, which must ignore terminal events.
 */
#include "platform/terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonapick {
namespace {

// Readable stand-ins for the terminfo strings of a terminal with an
// alternate screen.
TerminfoEntry fake_entry() {
  // Every marker begins with "<", which no word in the cells contains, so a case that finds no "<"
  // in the output knows that none of these strings was sent.
  TerminfoEntry entry;
  TerminalCaps& caps = entry.caps;
  caps.reset = "<0>";
  caps.clear = "<C>";
  caps.colors = 16;
  for (int i = 0; i < 16; ++i) {
    caps.foreground[i] = "<f" + std::to_string(i) + ">";
    caps.background[i] = "<b" + std::to_string(i) + ">";
  }
  // The row comes first here, while CellPos holds x first: "<2,0>" is row 2, column 0, the place
  // that CellPos{0, 2} names.
  caps.move = [](int row, int col) {
    return "<" + std::to_string(row) + "," + std::to_string(col) + ">";
  };
  entry.enter_full_screen = "<smcup>";
  // This must not be empty: an empty string makes TerminalScreen take the list screen as lying
  // over the normal one, so that leaving it clears the screen and draws the earlier lines again
  // instead of switching back.
  entry.leave_full_screen = "<rmcup>";
  entry.keypad_on = "<smkx>";
  entry.keypad_off = "<rmkx>";
  entry.show_cursor = "<cnorm>";
  entry.bell = "<bel>";
  return entry;
}

// Cells of the given size with one word at (1, 1).
struct Frame {
  // The parameter hides the member of the same name, so the cells are sized from the argument. All
  // cells outside the word keep their default value.
  Frame(ScreenSize size, const std::string& word, uint8_t attr = 0x1E)
      : size(size), cells(static_cast<size_t>(size.cols) * size.rows) {
    // Row 1 starts at index cols, so at 20 columns the word starts at index 21. A word longer than
    // cols - 1 would run on into row 2, where the tests put the cursor.
    for (size_t i = 0; i < word.size(); ++i)
      cells[size.cols + 1 + i] = Cell{static_cast<uint8_t>(word[i]), attr};
  }
  ScreenSize size;
  std::vector<Cell> cells;
};

// Both sides differ between the two sizes, and the table test starts each screen at kNarrow. Cells
// of one size are therefore recognised as old once the screen has taken the other.
constexpr ScreenSize kWide{30, 8};
constexpr ScreenSize kNarrow{20, 6};

// One thing that happens to the screen.
struct Step {
  // The order of the fields below matters to the table, which fills them by position: a wait that
  // expects the resize key has to spell out an unused word and size to reach the last field.
  enum Op {
    show,       // the frame's cells (the word, the size)
    enter,      // enter the full screen
    leave,      // leave it
    hand_over,  // to a child
    take_back,  // from the child, at the size
    resize,     // the terminal's new size
    resume,     // back from a stop, at the size
    key_wait,   // a key wait: resize_key says whether it gives the resize key
    restore,    // the end
    mark,       // from here on the bytes are checked
  } op;
  const char* word = "";
  ScreenSize size = kNarrow;
  bool resize_key = false;
};

// The strings in sent are each looked up on their own, so their order in the output is not
// checked. A negative cursor_queries skips the count, while 0 demands that the terminal was not
// asked at all.
struct Case {
  const char* name;
  std::vector<Step> steps;
  TerminalMode mode;                // at the end
  std::vector<std::string> sent;    // each in the bytes after the mark
  std::vector<std::string> unsent;  // none of them there
  int cursor_queries = -1;          // after the mark, where it matters
};

// The start-up log on the normal screen, then the program's own start of the
// list screen: the console syncs its cells (still the log) before it draws.
const std::vector<Step> kLogThenList = {
    {Step::show, "LOGLINE"}, {Step::enter},           {Step::mark},
    {Step::show, "LOGLINE"}, {Step::show, "LISTROW"},
};

// The left side is taken by value, so kLogThenList is copied and stays the same for the next case.
// That list must be defined above the table, since objects at namespace scope in one file are
// initialised in the order of their definitions.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A later mark replaces the one inside kLogThenList; without it the check starts right after the
// full screen was entered and cleared, which is why the first case can forbid "<C>". In the resize
// case the screen becomes 30 by 8, so the 20 by 6 LISTROW cells are held back, the first wait
// gives the resize key and leaves the hold in place, and the 30 by 8 WIDEROW cells end it and are
// drawn. Were there a second wait before them, the held cells would be drawn instead.
const Case kCases[] = {
    {"entering the full screen draws no log line on it",
     kLogThenList + std::vector<Step>{{Step::key_wait}},
     TerminalMode::full_screen,
     {"LISTROW"},
     {"LOGLINE", "<C>"}},
    {"a key wait with the log still in the cells draws them",
     {{Step::show, "LOGLINE"},
      {Step::enter},
      {Step::mark},
      {Step::show, "LOGLINE"},
      {Step::key_wait}},
     TerminalMode::full_screen,
     {"LOGLINE"},
     {}},
    {"a resize sends nothing until the cells of the new size come",
     kLogThenList +
         std::vector<Step>{{Step::mark},
                           {Step::resize, "", kWide},
                           {Step::show, "LISTROW"},  // the console before it reads the size
                           {Step::key_wait, "", kNarrow, true},
                           {Step::show, "LISTROW"},
                           {Step::show, "WIDEROW", kWide},
                           {Step::key_wait}},
     TerminalMode::full_screen,
     {"<0><C>", "WIDEROW"},
     {"LISTROW"},
     0},
    {"a resize and back again",
     kLogThenList + std::vector<Step>{{Step::resize, "", kWide},
                                      {Step::key_wait, "", kNarrow, true},
                                      {Step::show, "WIDEROW", kWide},
                                      {Step::mark},
                                      {Step::resize, "", kNarrow},
                                      {Step::key_wait, "", kNarrow, true},
                                      {Step::show, "WIDEROW", kWide},
                                      {Step::show, "LISTROW"},
                                      {Step::key_wait}},
     TerminalMode::full_screen,
     {"<C>", "LISTROW"},
     {"WIDEROW"}},
    {"a program that does not draw anew after the resize key gets its cells drawn at the next wait",
     kLogThenList + std::vector<Step>{{Step::mark},
                                      {Step::resize, "", kWide},
                                      {Step::key_wait, "", kNarrow, true},
                                      {Step::show, "LISTROW"},
                                      {Step::key_wait}},
     TerminalMode::full_screen,
     {"LISTROW"},
     {}},
    {"a resize to the same size changes nothing",
     kLogThenList + std::vector<Step>{{Step::key_wait},
                                      {Step::mark},
                                      {Step::resize, "", kNarrow},
                                      {Step::show, "LISTROW"},
                                      {Step::key_wait}},
     TerminalMode::full_screen,
     {},
     {"<"}},
    {"a child gives the terminal back at the same size: the list is drawn again",
     kLogThenList +
         std::vector<Step>{
             {Step::hand_over}, {Step::mark}, {Step::take_back, "", kNarrow}, {Step::key_wait}},
     TerminalMode::full_screen,
     {"<smcup>", "LISTROW"},
     {},
     1},
    {"a child gives the terminal back at a new size: the resize key, no old list",
     kLogThenList + std::vector<Step>{{Step::hand_over},
                                      {Step::mark},
                                      {Step::take_back, "", kWide},
                                      {Step::show, "LISTROW"},
                                      {Step::key_wait, "", kNarrow, true},
                                      {Step::show, "WIDEROW", kWide}},
     TerminalMode::full_screen,
     {"<smcup>", "<C>", "WIDEROW"},
     {"LISTROW"}},
    {"back from a stop at the same size: the list is drawn again",
     kLogThenList + std::vector<Step>{{Step::mark}, {Step::resume, "", kNarrow}, {Step::key_wait}},
     TerminalMode::full_screen,
     {"<smcup>", "LISTROW"},
     {}},
    {"back from a stop at a new size: the resize key, no old list",
     kLogThenList + std::vector<Step>{{Step::mark},
                                      {Step::resume, "", kWide},
                                      {Step::show, "LISTROW"},
                                      {Step::key_wait, "", kNarrow, true},
                                      {Step::show, "WIDEROW", kWide}},
     TerminalMode::full_screen,
     {"<smcup>", "<C>", "WIDEROW"},
     {"LISTROW"}},
    {"handed over, nothing is drawn and a resize waits for the take back",
     kLogThenList + std::vector<Step>{{Step::mark},
                                      {Step::hand_over},
                                      {Step::show, "LISTROW"},
                                      {Step::resize, "", kWide},
                                      {Step::key_wait}},
     TerminalMode::handed_over,
     {"<rmcup>"},
     {"LISTROW"},
     0},
    {"the list screen is never copied onto the normal screen",
     kLogThenList + std::vector<Step>{{Step::mark}, {Step::leave}, {Step::show, "LISTROW"}},
     TerminalMode::inline_log,
     {"<rmkx><rmcup>"},
     {"LISTROW"}},
    {"entering again draws the last list",
     kLogThenList + std::vector<Step>{{Step::leave},
                                      {Step::show, "LISTROW"},
                                      {Step::mark},
                                      {Step::enter},
                                      {Step::show, "NEWLIST"}},
     TerminalMode::full_screen,
     {"LISTROW", "NEWLIST"},
     {}},
    {"a resize of the normal screen asks where the cursor went",
     {{Step::show, "LOGLINE"}, {Step::mark}, {Step::resize, "", kWide}},
     TerminalMode::inline_log,
     {},
     {"LOGLINE"},
     1},
    {"back from a stop inline at a new size asks once",
     {{Step::show, "LOGLINE"}, {Step::mark}, {Step::resume, "", kWide}, {Step::show, "LOGLINE"}},
     TerminalMode::inline_log,
     {},
     {},
     1},
    {"the end from the full screen leaves it, and nothing is sent after",
     kLogThenList + std::vector<Step>{{Step::mark},
                                      {Step::restore},
                                      {Step::enter},
                                      {Step::show, "LISTROW"},
                                      {Step::take_back, "", kWide}},
     TerminalMode::restored,
     {"<rmcup>"},
     {"LISTROW", "<smcup>"}},
};

// Each case gets a new screen and a new output string, so no state passes from one case to the
// next.
TEST(TerminalScreen, EventSequences) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string out;
    int queries = 0;
    // The query reports row 3, one below the row 2 that each show passes as its cursor. After a
    // resize of the normal screen the offset is 2 - 3 = -1, so the console's row 1 with the word
    // is taken to lie on the terminal's row 2.
    CellPos cursor_at{0, 3};
    TerminalScreen screen(fake_entry(), kNarrow, {0, 0}, out, [&] {
      ++queries;
      return cursor_at;
    });
    size_t mark = 0;
    int queries_at_mark = 0;
    for (const Step& step : c.steps) {
      switch (step.op) {
        case Step::show: {
          // Equal words and sizes give equal cells, and the screen relies on that: the log shown
          // again after entering compares equal to the normal screen's cells and is held back,
          // while LISTROW differs and ends the hold.
          const Frame frame(step.size, step.word);
          screen.show(frame.cells.data(), frame.size.cols, frame.size.rows, 0, 2);
          break;
        }
        case Step::enter:
          screen.enter_full_screen();
          break;
        case Step::leave:
          // The next show after this is only recorded as what the normal screen holds, and nothing
          // is painted, since the cells still contain the list.
          screen.leave_full_screen();
          break;
        case Step::hand_over:
          screen.hand_over();
          break;
        case Step::take_back:
          // At the old size the saved list is painted at once on entering. At a new size it is
          // dropped, the full screen starts cleared, and the next key wait reports the resize.
          screen.take_back(step.size);
          break;
        case Step::resize:
          screen.resized(step.size);
          break;
        case Step::resume:
          // The cursor is asked for once, before any size change is handled, and that answer is
          // passed on to the code that follows the moved lines. This is why the inline case with a
          // new size still counts a single query.
          screen.continued(step.size);
          break;
        case Step::key_wait:
          // The wait also changes the screen: it uses up the pending resize, or else ends a hold
          // and draws the cells held back.
          EXPECT_EQ(screen.key_wait(), step.resize_key);
          break;
        case Step::restore:
          screen.restore();
          break;
        case Step::mark:
          mark = out.size();
          queries_at_mark = queries;
          break;
      }
    }
    // Taken after the last step, so it holds everything sent from the last mark to the end of the
    // case.
    const std::string sent = out.substr(mark);
    EXPECT_EQ(screen.mode(), c.mode);
    for (const std::string& s : c.sent)
      EXPECT_NE(sent.find(s), std::string::npos) << s << ": " << sent;
    for (const std::string& s : c.unsent)
      EXPECT_EQ(sent.find(s), std::string::npos) << s << ": " << sent;
    if (c.cursor_queries >= 0) {
      EXPECT_EQ(queries - queries_at_mark, c.cursor_queries);
    }
  }
}

TEST(TerminalScreen, TheSizeFollowsTheTerminalAndItsEvents) {
  std::string out;
  TerminalScreen screen(fake_entry(), {100, 30}, {0, 0}, out, [] { return CellPos{0, 0}; });
  screen.set_video_mode(0x03);
  // Only the geometry for the console changes here; the terminal's own size stays 100 by 30. That
  // difference is what makes the resize to the same 100 by 30 below count as a change.
  EXPECT_EQ(screen.size().cols, 80);  // the mode's geometry
  screen.enter_full_screen();
  // A resize ends the geometry of the video mode, also to the same size.
  screen.resized({100, 30});
  EXPECT_EQ(screen.size().cols, 100);
  EXPECT_TRUE(screen.key_wait());
  // This second wait also ends the hold that the resize began; no cells were ever shown, so
  // nothing is drawn.
  EXPECT_FALSE(screen.key_wait());  // told once
  screen.hand_over();
  // Each side is limited to 1024 before the sizes are compared, and the result still differs from
  // 100 by 30, so a new resize is pending for the wait below.
  screen.take_back({65535, 65535});
  EXPECT_EQ(screen.size().cols, 1024);
  EXPECT_EQ(screen.size().rows, 1024);
  EXPECT_TRUE(screen.key_wait());
}

TEST(TerminalScreen, TheRestoreTextFitsTheMode) {
  std::string out;
  CellPos cursor_at{0, 0};
  // The cursor is captured by reference, so the later assignment changes what the screen is told
  // after the stop.
  TerminalScreen screen(fake_entry(), kNarrow, {0, 0}, out, [&] { return cursor_at; });
  const Frame log(kNarrow, "LOGLINE");
  screen.show(log.cells.data(), kNarrow.cols, kNarrow.rows, 0, 2);
  // Below the log line (row 1, 0-based): row 2.
  EXPECT_EQ(screen.restore_text(), "<0><cnorm><2,0>");
  screen.enter_full_screen();
  const std::string left = "<0><rmkx><rmcup><cnorm>";
  // The reset and the cursor marker appear twice because the text for leaving the full screen has
  // them and the fresh line below the log adds its own.
  EXPECT_EQ(screen.restore_text(), left + "<0><cnorm><2,0>");
  // Resized under the full screen, the normal screen's lines are where the
  // terminal put them: a new line at the bottom.
  screen.resized(kWide);
  // Row 7 is the last of the 8 rows, and the newline there scrolls the screen to open an empty
  // line.
  EXPECT_EQ(screen.restore_text(), left + "<7,0>\n");
  // Back from a stop, the shell's fresh line is known again.
  cursor_at = {0, 5};
  screen.continued(kWide);
  // The stop raised the saved bottom row to 5 - 1 = 4 and set the saved cursor to row 5, so the
  // fresh line is max(4 + 1, 5) = 5.
  EXPECT_EQ(screen.restore_text(), left + "<0><cnorm><5,0>");
  screen.restore();
  EXPECT_EQ(screen.restore_text(), "");
  EXPECT_EQ(line_modes_for(screen.mode()), LineModes::as_found);
}

TEST(TerminalScreen, PlainTextTakesNoTerminalEvents) {
  std::string out;
  // This constructor takes no cursor query, and calling an empty std::function throws. The events
  // below must therefore return on the mode before they reach a query.
  TerminalScreen screen(kNarrow, out);
  Frame log(kNarrow, "LOGLINE");
  screen.show(log.cells.data(), kNarrow.cols, kNarrow.rows, 0, 2);
  // With the cursor on row 2, rows 0 and 1 count as finished: an empty line, then the word after
  // its one leading blank, without the blanks to its right.
  EXPECT_EQ(out, "\n LOGLINE\n");
  screen.enter_full_screen();
  screen.hand_over();
  screen.take_back(kWide);
  screen.resized(kWide);
  EXPECT_FALSE(screen.key_wait());
  EXPECT_EQ(screen.mode(), TerminalMode::plain);
  EXPECT_EQ(screen.size().cols, kNarrow.cols);
  EXPECT_EQ(out, "\n LOGLINE\n");
}

}  // namespace
}  // namespace sonapick
