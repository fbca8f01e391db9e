// The start-up log's progress: the spinner and Esc during the pass.
#include "app/progress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/test_screen.h"
#include "platform/key_words.h"
#include "platform/memory_screen_device.h"

namespace sonapick {
namespace {

class PassProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    console_.console.set_tap(&tap);
    std::strcpy(ProgressSpinner, "/\b");
  }

  MemoryScreenDevice screen;
  testing::CurrentConsole console_{&screen};
  std::string tap;
};

TEST_F(PassProgress, EscStopsAndPrintsNothing) {
  screen.keys.push_back(keys::kEsc);
  EXPECT_FALSE(PassProgressOnConsole());
  EXPECT_EQ(tap, "");
}

// Other keys are consumed and dropped; Esc stops before its file.
TEST_F(PassProgress, OtherKeysAreDroppedAndEscStopsBetweenFiles) {
  screen.keys = {0x1E61, keys::kEsc};  // 'a' before the first file, Esc before the second
  EXPECT_TRUE(PassProgressOnConsole());
  EXPECT_FALSE(PassProgressOnConsole());
  EXPECT_TRUE(screen.keys.empty());

  screen.keys = {0x1E61, 0x3062};
  EXPECT_TRUE(PassProgressOnConsole());
  EXPECT_TRUE(PassProgressOnConsole());
  EXPECT_TRUE(screen.keys.empty());
}

// One spinner step per file, in place, continuing where the last pass (or
// the scan) left it.
TEST_F(PassProgress, SpinnerAdvancesOncePerFileAndPersists) {
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(PassProgressOnConsole());
  EXPECT_EQ(tap, "/\b-\b\\\b|\b/\b");
  tap.clear();
  PrintProgressSpinner();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(PassProgressOnConsole());
  EXPECT_EQ(tap, "-\b\\\b|\b/\b-\b");
}

// Every step reaches the console, but the terminal is sent at most one a
// frame.
TEST_F(PassProgress, TheTerminalSeesAtMostOneSpinnerStepAFrame) {
  const SpinnerClock::time_point start = SpinnerClock::now();
  const int shows_before = screen.show_count;
  for (int i = 0; i < 2000; ++i) EXPECT_TRUE(PassProgressOnConsole());
  const SpinnerClock::duration elapsed = SpinnerClock::now() - start;
  EXPECT_LE(screen.show_count - shows_before, 1 + elapsed / kSpinnerFrame);
  EXPECT_EQ(tap.size(), 4000u);
  // The next message shows the console as it is.
  cputs("x");
  EXPECT_EQ(screen.shown, std::vector<Cell>(console_.console.cells(),
                                            console_.console.cells() + screen.shown.size()));
}

TEST(SpinnerFrame, IsDueOnceAFrame) {
  const SpinnerClock::time_point t0 = SpinnerClock::now() + std::chrono::hours(1);
  EXPECT_TRUE(SpinnerFrameDue(t0));
  EXPECT_FALSE(SpinnerFrameDue(t0));
  EXPECT_FALSE(SpinnerFrameDue(t0 + kSpinnerFrame - std::chrono::nanoseconds(1)));
  EXPECT_TRUE(SpinnerFrameDue(t0 + kSpinnerFrame));
  EXPECT_TRUE(SpinnerFrameDue(t0));  // the clock went back
  static_assert(kSpinnerFrame <= std::chrono::milliseconds(40));
}

// While a file is read the keyboard is asked at the first check and then
// once kEvery has passed, not at every read; Esc then stops, other keys are
// dropped.
TEST_F(PassProgress, EscWhileReadingIsAskedForAtIntervals) {
  using Clock = EscCheck::Clock;
  const Clock::time_point t0 = Clock::time_point() + std::chrono::hours(1);
  const Clock::duration every = EscCheck::kEvery;
  EscCheck esc;
  screen.keys = {0x1E61, keys::kEsc};
  EXPECT_TRUE(esc(t0));  // asks: 'a', dropped
  EXPECT_EQ(screen.keys.size(), 1u);
  EXPECT_TRUE(esc(t0 + every / 2));  // too soon: Esc still waits
  EXPECT_TRUE(esc(t0 + every - std::chrono::nanoseconds(1)));
  EXPECT_EQ(screen.keys.size(), 1u);
  EXPECT_FALSE(esc(t0 + every));
  EXPECT_TRUE(screen.keys.empty());
  EXPECT_EQ(tap, "");
  static_assert(EscCheck::kEvery <= std::chrono::milliseconds(100));
}

}  // namespace
}  // namespace sonapick
