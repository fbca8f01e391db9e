/*
 * Tests the launcher against a recording process runner and a map-backed environment, so no child
 * process starts and no real variable is read. The Run tests check what reaches the runner and
 * where the result and errno come from. The Init tests check which source supplies the swap
 * directory, read back through the launcher's accessors.
 */
#include "launch/launcher.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sonapick {
namespace {

// Records each call and returns the preset result. It sets errno only when that result is -1, as a
// failed start would, so a test can tell the runner's errno from the launcher's own.
class FakeRunner : public ProcessRunner {
 public:
  int run(const std::string& program, const std::vector<std::string>& args) override {
    ++calls;
    last_program = program;
    last_args = args;
    if (result == -1) errno = error;
    return result;
  }
  int result = 0;
  int error = 0;
  int calls = 0;
  std::string last_program;
  std::vector<std::string> last_args;
};

class FakeEnvironment : public Environment {
 public:
  explicit FakeEnvironment(std::map<std::string, std::string> values)
      : values_(std::move(values)) {}
  // A missing name gives nullopt while a name set to nothing gives an empty string; Init must
  // treat both as unset.
  std::optional<std::string> get(std::string_view name) override {
    auto found = values_.find(std::string(name));
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }
  std::string program_path() override { return "/opt/sonapick/sonapick"; }

 private:
  std::map<std::string, std::string> values_;
};

TEST(Launcher, PassesProgramAndArgumentsThroughAndGivesTheResultBack) {
  FakeRunner runner;
  Launcher launcher(&runner);
  const std::vector<std::string> args = {"/bin/sh", "/c", "/music/SNPKPLAY.BAT"};
  // Covers both bytes of the result: 3 is an exit code in the low byte, while 0x0F00 and 0x0900
  // carry only the high byte that says how the child ended.
  for (int result : {0, 3, 0x0F00, 0x0900}) {
    runner.result = result;
    EXPECT_EQ(launcher.Run("/swap", "/bin/sh", args), result);
    EXPECT_EQ(runner.last_program, "/bin/sh");
    EXPECT_EQ(runner.last_args, args);
  }
}

TEST(Launcher, FailureKeepsTheRunnersErrno) {
  FakeRunner runner;
  runner.result = -1;
  runner.error = EACCES;
  Launcher launcher(&runner);
  // Cleared first, so EACCES can only have been set by this run.
  errno = 0;
  EXPECT_EQ(launcher.Run("", "/bin/sh", {"/bin/sh"}), -1);
  EXPECT_EQ(errno, EACCES);
}

TEST(Launcher, NoProgramStartsNothing) {
  FakeRunner runner;
  Launcher launcher(&runner);
  errno = 0;
  // The fake would return 0 if it were called, so -1 with ENOENT has to come from the launcher
  // itself.
  EXPECT_EQ(launcher.Run("", "", {""}), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(runner.calls, 0);
}

// The first four cases each drop the source that won before, walking down the order SWAPDIR,
// configured text, TEMP, TMP. The fifth leaves none, which gives an empty directory.
TEST(Launcher, InitChoosesTheSwapDirectory) {
  const struct {
    std::map<std::string, std::string> environment;
    const char* configured;
    const char* expected;
  } cases[] = {
      {{{"SWAPDIR", "/s"}, {"TEMP", "/t"}, {"TMP", "/m"}}, "/c", "/s"},
      {{{"TEMP", "/t"}, {"TMP", "/m"}}, "/c", "/c"},
      {{{"TEMP", "/t"}, {"TMP", "/m"}}, "", "/t"},
      {{{"TMP", "/m"}}, "", "/m"},
      {{}, "", ""},
      // A variable set to nothing names no directory.
      {{{"SWAPDIR", ""}, {"TEMP", ""}, {"TMP", "/m"}}, "", "/m"},
  };
  for (const auto& c : cases) {
    FakeRunner runner;
    FakeEnvironment environment(c.environment);
    Launcher launcher(&runner, &environment);
    launcher.SetResidentSize(0);
    launcher.Init(c.configured, 0xFF);
    EXPECT_EQ(launcher.swap_directory(), c.expected) << "configured '" << c.configured << "'";
    EXPECT_EQ(runner.calls, 0);
  }
}

TEST(Launcher, InitWithoutEnvironmentKeepsTheConfiguredText) {
  FakeRunner runner;
  Launcher launcher(&runner);
  launcher.SetResidentSize(0x40);
  // With no environment every lookup counts as unset, so the configured text wins.
  launcher.Init("/var/swap", 0xFF);
  EXPECT_EQ(launcher.swap_directory(), "/var/swap");
  EXPECT_EQ(launcher.resident_size(), 0x40);
  EXPECT_EQ(launcher.swap_types(), 0xFF);
}

}  // namespace
}  // namespace sonapick
