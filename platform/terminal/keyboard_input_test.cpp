#include "platform/terminal/keyboard_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace sonapick {
namespace {

// The keyboard over a pipe that the test types into.
class PipeKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    keyboard_.attach(fds_[0], -1);
  }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_input() {
    close(fds_[1]);
    fds_[1] = -1;
  }

  int fds_[2] = {-1, -1};
  KeyboardInput keyboard_;
};

TEST_F(PipeKeyboard, PollNeverWaitsAndEscWaitsForQuiet) {
  EXPECT_EQ(keyboard_.poll(), 0);
  type("\x1B[A");
  EXPECT_EQ(keyboard_.poll(), keys::kUp);
  type("\x1B");
  EXPECT_EQ(keyboard_.poll(), 0);           // maybe the start of a sequence
  EXPECT_EQ(keyboard_.wait(), keys::kEsc);  // alone once the input is quiet
  type(
      "\x1B"
      "x");
  EXPECT_EQ(keyboard_.wait(), 0x2D00);  // Alt-X
}

TEST_F(PipeKeyboard, TheEndOfInputEndsWaits) {
  type("a");
  close_input();
  EXPECT_EQ(keyboard_.wait(), 0x1E61);
  EXPECT_EQ(keyboard_.wait(), 0);
  EXPECT_TRUE(keyboard_.ended());
}

TEST_F(PipeKeyboard, CursorReportLeavesTypedKeysQueued) {
  type("q\x1B[3;7R");
  CellPos at;
  ASSERT_TRUE(keyboard_.read_cursor_report(1000, at));
  EXPECT_EQ(at.x, 6);
  EXPECT_EQ(at.y, 2);
  EXPECT_EQ(keyboard_.poll(), 0x1071);
  EXPECT_EQ(keyboard_.poll(), 0);
  // Without an answer the query gives up.
  EXPECT_FALSE(keyboard_.read_cursor_report(20, at));
}

// Input that never ends: a poll reads a bounded amount and gives a key.
TEST(EndlessInput, APollReadsABoundedAmount) {
  const int zeros = open("/dev/zero", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(zeros, 0);
  KeyboardInput keyboard;
  keyboard.attach(zeros, -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(keyboard.poll(), 0x0300);  // Ctrl-@
  EXPECT_EQ(keyboard.wait(), 0x0300);
  close(zeros);
}

TEST_F(PipeKeyboard, AFloodOfKeysLosesNone) {
  // Hundreds of cursor keys and thousands of letters waiting at once.
  std::string flood;
  for (int i = 0; i < 500; ++i) flood += "\x1B[B";
  flood += std::string(4000, 'a') + "b";
  type(flood);
  size_t downs = 0;
  size_t letters = 0;
  uint16_t key;
  while ((key = keyboard_.poll()) == 0x50E0) ++downs;
  if (key == 0x1E61) ++letters;
  while ((key = keyboard_.poll()) == 0x1E61) ++letters;
  EXPECT_EQ(downs, 500u);
  EXPECT_EQ(letters, 4000u);
  EXPECT_EQ(key, 0x3062);
}

}  // namespace
}  // namespace sonapick
