// The start-up log's progress: the spinner and Esc during the pass.
#include "app/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/terminal/key_words.h"
#include "platform/terminal/memory_screen_device.h"

namespace sonapick {
namespace {

class PassProgress : public ::testing::Test {
 protected:
  void SetUp() override { console_.set_tap(&tap); }

  MemoryScreenDevice screen;
  Console console_{&screen};
  ProgressSpinner spinner_{console_};
  std::string tap;
};

using Clock = PassProgressOnConsole::Clock;
const Clock::time_point t0 = Clock::time_point() + std::chrono::hours(1);
constexpr Clock::duration every = PassProgressOnConsole::kEvery;

TEST_F(PassProgress, EscStopsAndPrintsNothing) {
  screen.keys.push_back(keys::kEsc);
  PassProgressOnConsole progress(console_, spinner_);
  EXPECT_FALSE(progress.before_file(t0));
  EXPECT_EQ(tap, "");
}

// Each time the keyboard is asked, every waiting key is taken: Esc stops,
// any other key is dropped.
TEST_F(PassProgress, EveryWaitingKeyIsTakenAndOnlyEscStops) {
  PassProgressOnConsole progress(console_, spinner_);
  screen.keys = {0x1E61, 0x3062};
  EXPECT_TRUE(progress.before_file(t0));
  EXPECT_TRUE(screen.keys.empty());
  screen.keys = {0x1E61, keys::kEsc, 0x3062};
  EXPECT_FALSE(progress.before_file(t0 + every));
}

// The keyboard is asked before the first file and then once kEvery has
// passed, before a file or before a read within one; the spinner steps at
// every file all the same.
TEST_F(PassProgress, TheKeyboardIsAskedAtIntervals) {
  PassProgressOnConsole progress(console_, spinner_);
  EXPECT_TRUE(progress.before_file(t0));
  screen.keys = {keys::kEsc};
  EXPECT_TRUE(progress.before_file(t0 + every / 2));
  EXPECT_TRUE(progress.while_reading(t0 + every - std::chrono::nanoseconds(1)));
  EXPECT_EQ(screen.keys.size(), 1u);
  EXPECT_FALSE(progress.while_reading(t0 + every));
  EXPECT_TRUE(screen.keys.empty());
  EXPECT_EQ(tap, "/\b-\b");

  // A clock that went back asks at once.
  PassProgressOnConsole other(console_, spinner_);
  EXPECT_TRUE(other.before_file(t0));
  screen.keys = {keys::kEsc};
  EXPECT_FALSE(other.while_reading(t0 - every / 2));
  static_assert(PassProgressOnConsole::kEvery <= std::chrono::milliseconds(100));
}

// What was typed after the last file was asked for is taken at the end.
TEST_F(PassProgress, TheEndTakesTheKeysTypedSince) {
  PassProgressOnConsole progress(console_, spinner_);
  EXPECT_TRUE(progress.before_file(t0));
  screen.keys = {0x1E61};
  EXPECT_TRUE(progress.at_end());
  EXPECT_TRUE(screen.keys.empty());
  EXPECT_TRUE(progress.before_file(t0));
  screen.keys = {0x1E61, keys::kEsc};
  EXPECT_FALSE(progress.at_end());
}

// Input that never ends cannot hold an ask: a bounded part is taken, the
// rest at the next ask.
TEST_F(PassProgress, AFloodOfKeysIsTakenInParts) {
  PassProgressOnConsole progress(console_, spinner_);
  screen.keys.assign(100, 0x1E61);
  EXPECT_TRUE(progress.before_file(t0));
  EXPECT_FALSE(screen.keys.empty());
  EXPECT_LT(screen.keys.size(), 100u);
  EXPECT_TRUE(progress.before_file(t0 + every));
  EXPECT_TRUE(screen.keys.empty());
}

// One spinner step per file, in place, continuing where the last pass (or
// the scan) left it.
TEST_F(PassProgress, SpinnerAdvancesOncePerFileAndPersists) {
  PassProgressOnConsole progress(console_, spinner_);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(progress.before_file(t0 + i * every));
  EXPECT_EQ(tap, "/\b-\b\\\b|\b/\b");
  tap.clear();
  spinner_.step();
  PassProgressOnConsole next(console_, spinner_);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(next.before_file(t0));
  EXPECT_EQ(tap, "-\b\\\b|\b/\b-\b");
}

// Every step reaches the console, but the terminal is sent at most one a
// frame.
TEST_F(PassProgress, TheTerminalSeesAtMostOneSpinnerStepAFrame) {
  const ProgressSpinner::Clock::time_point start = ProgressSpinner::Clock::now();
  const int shows_before = screen.show_count;
  for (int i = 0; i < 2000; ++i) spinner_.step();
  const ProgressSpinner::Clock::duration elapsed = ProgressSpinner::Clock::now() - start;
  EXPECT_LE(screen.show_count - shows_before, 1 + elapsed / ProgressSpinner::kFrame);
  EXPECT_EQ(tap.size(), 4000u);
  // The next message shows the console as it is.
  console_.cputs("x");
  EXPECT_EQ(screen.shown,
            std::vector<Cell>(console_.cells(), console_.cells() + screen.shown.size()));
}

TEST(SpinnerFrame, IsDueOnceAFrame) {
  Console console;
  ProgressSpinner spinner(console);
  constexpr ProgressSpinner::Clock::duration frame = ProgressSpinner::kFrame;
  const ProgressSpinner::Clock::time_point at =
      ProgressSpinner::Clock::now() + std::chrono::hours(1);
  EXPECT_TRUE(spinner.frame_due(at));
  EXPECT_FALSE(spinner.frame_due(at));
  EXPECT_FALSE(spinner.frame_due(at + frame - std::chrono::nanoseconds(1)));
  EXPECT_TRUE(spinner.frame_due(at + frame));
  EXPECT_TRUE(spinner.frame_due(at));  // the clock went back
  static_assert(frame <= std::chrono::milliseconds(40));
}

}  // namespace
}  // namespace sonapick
