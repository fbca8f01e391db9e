// The start-up log's progress: the spinner and Esc during the pass.
#include "app/progress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
