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

}  // namespace
}  // namespace sonapick
