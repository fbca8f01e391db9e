#include "browser/play_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/test_scratch.h"
#include "platform/terminal/process_posix.h"

namespace sonapick {
namespace {

TEST(ShellQuote, Cases) {
  // Empty text must still give '', or the argument would vanish from the command line.
  const std::pair<const char*, const char*> cases[] = {
      {"plain.mod", "'plain.mod'"},
      {"a'b.mod", "'a'\\''b.mod'"},
      {"", "''"},
      {"''", "''\\'''\\'''"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(ShellQuote(in), want) << in;
}

TEST(PlayFileText, LinesInOrderWithTwoBlanksForEmptyOptions) {
  // The blank in "/p/s3m play" stays unquoted because the player is shell text: the shell would
  // run /p/s3m with play as its first argument.
  EXPECT_EQ(PlayFileText({{"mp", "", "/m/A.MOD"}, {"/p/s3m play", "-l 2", "/m/B.S3M"}}),
            "@echo off\n"
            "mp  '/m/A.MOD'\n"
            "/p/s3m play -l 2 '/m/B.S3M'\n"
            "exit\n");
}

TEST(PlayFileCommand, CountsTheLinesOfEachPlayerLine) {
  const ChildCommand command =
      PlayFileCommand({{"mp", "", "/m/A.MOD"}, {"mp", "-q", "/m/new\nline\n.MOD"}}, 7, "/p/PLAY");
  EXPECT_EQ(command.program, "/bin/sh");
  EXPECT_EQ(command.args,
            (std::vector<std::string>{"sh", "-c", RunPlayFileScript, "/p/PLAY", "0", "2"}));
  EXPECT_EQ(command.script_descriptor, 7);
  EXPECT_TRUE(command.report);
}

TEST(PlayerFailure, NamesThePlayerThatTheShellCouldNotRun) {
  const std::vector<PlayLine> lines = {{"mp", "-q", "/m/A.MOD"}, {"/opt/s3m", "", "/m/B.S3M"}};
  const struct {
    ChildResult result;
    const char* told;  // nullptr: nothing to tell
  } cases[] = {
      {{.exit_code = 127, .report = "2 127\n"}, "Player not found (exit code 127): /opt/s3m"},
      {{.exit_code = 126, .report = "1 126\n"}, "Player not executable (exit code 126): mp"},
      // No line, or one that does not fit: a player's own exit code.
      {{.exit_code = 127}, nullptr},
      {{.exit_code = 127, .report = "3 127\n"}, nullptr},
      {{.exit_code = 126, .report = "1 127\n"}, nullptr},
      {{.exit_code = 0}, nullptr},
      {{.exit_code = 1, .report = "1 127\n"}, nullptr},
      {{.signal = 2}, nullptr},
      {{.error = 2}, nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> told = PlayerFailure(c.result, lines);
    if (c.told == nullptr) {
      EXPECT_FALSE(told.has_value()) << *told;
    } else {
      EXPECT_EQ(told.value_or("(nothing)"), c.told);
    }
  }
}

// Runs a play file of these lines with the real /bin/sh, the way the
// browser does (from an open descriptor), with the shell's error output
// going to errors and no PATH: the play file needs nothing but the shell.
class PlayFileRun : public ::testing::Test {
 protected:
  testing::ScratchFolder scratch_{"play"};
  const std::filesystem::path dir = scratch_.path();

  ChildResult Run(const std::vector<PlayLine>& lines, const std::string& extra = "") {
    const std::filesystem::path path = dir / PlayFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const std::string text = PlayFileText(lines) + extra;
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ChildCommand command = PlayFileCommand(lines, fd, path.string());
    command.args[2] =
        "PATH=/nonexistent\nexec 2>'" + (dir / "stderr").string() + "'\n" + command.args[2];
    PosixProcessRunner runner;
    const ChildResult result = runner.run(command);
    ::close(fd);
    return result;
  }
  std::string Errors() const { return testing::ReadText(dir / "stderr"); }
  std::filesystem::path Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = dir / name;
    testing::WriteText(path, text);
    ::chmod(path.c_str(), 0755);
    return path;
  }
};

// Every hostile name reaches the player as exactly one unchanged argument,
// nothing else runs, and the "@echo off" line says nothing.
TEST_F(PlayFileRun, HostileNamesReachThePlayerUnchanged) {
  const std::filesystem::path out = dir / "args";
  const std::filesystem::path player =
      Write("rec", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" +
                       out.string() + "'\n");
  const std::vector<std::string> names = {"$(touch x).mod", "a'b.mod",
                                          "semi;colon.mod", "-rf.mod",
                                          "new\nline.mod",  "esc\x1B[2J.mod",
                                          "`touch y`.mod",  "sp ace.mod",
                                          "star*.mod",      "back\\slash.mod",
                                          "\"dq\".mod",     "tab\there.mod",
                                          "amp&.mod",       "two\n\nnewlines\n.mod"};
  std::vector<PlayLine> lines;
  std::string want;
  for (const std::string& name : names) {
    lines.push_back({player.string(), "-o  -v", (dir / name).string()});
    want += std::string("-o") + '\0' + "-v" + '\0' + (dir / name).string() + '\0';
  }
  const ChildResult result = Run(lines);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.report, "");
  EXPECT_EQ(testing::ReadText(out), want);
  EXPECT_EQ(Errors(), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
  EXPECT_FALSE(std::filesystem::exists(dir / "y"));
  EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(PlayFileRun, ExitEndsThePlayAndAFailingPlayerDoesNotStopIt) {
  const ChildResult result =
      Run({{"false", "", "a"},
           {Write("touch", "#!/bin/sh\n: >\"$1\"\n").string(), "", (dir / "second").string()}},
          "touch '" + (dir / "after-exit").string() + "'\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "second"));
  EXPECT_FALSE(std::filesystem::exists(dir / "after-exit"));
  EXPECT_EQ(result.exit_code, 0);
}

// "exit" ends with the last player's code, as it did when the whole file
// ran at once.
TEST_F(PlayFileRun, EndsWithTheLastPlayersExitCode) {
  EXPECT_EQ(Run({{Write("three", "#!/bin/sh\nexit 3\n").string(), "", "a"}}).exit_code, 3);
}

// A player that the shell cannot run stops the play list at its line, which
// is reported with the shell's code; the shell's own message goes to the
// error output as usual.
TEST_F(PlayFileRun, APlayerThatCannotRunStopsThePlayList) {
  const std::string touch = Write("touch", "#!/bin/sh\n: >\"$1\"\n").string();
  std::filesystem::create_directory(dir / "a-directory");
  const std::string plain = Write("plain", "#!/bin/sh\n").string();
  ::chmod(plain.c_str(), 0644);
  const struct {
    std::string player;
    int code;
  } cases[] = {
      {(dir / "openmpt1234").string(), 127},
      {"openmpt1234", 127},
      {(dir / "a-directory").string(), 126},
      {plain, 126},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir / PlayFileName);
    std::filesystem::remove(dir / "first");
    std::filesystem::remove(dir / "third");
    const ChildResult result = Run({{touch, "", (dir / "first").string()},
                                    {c.player, "-q", "/m/new\nline.mod"},
                                    {touch, "", (dir / "third").string()}});
    EXPECT_EQ(result.exit_code, c.code) << c.player;
    EXPECT_EQ(result.report, "2 " + std::to_string(c.code) + "\n") << c.player;
    EXPECT_TRUE(std::filesystem::exists(dir / "first")) << c.player;
    EXPECT_FALSE(std::filesystem::exists(dir / "third")) << c.player;
    EXPECT_NE(Errors().find(c.player.substr(c.player.rfind('/') + 1)), std::string::npos)
        << Errors();
  }
}

// Ctrl-C or Ctrl-\ signals the whole foreground group, the play file's shell
// too: the play list ends, but only once the player has (a player may take
// its time to end), so that the list comes back to a terminal that no
// player writes to any more.
TEST_F(PlayFileRun, CtrlCEndsThePlayListOnceThePlayerHasEnded) {
  for (const char* signal : {"INT", "QUIT"}) {
    std::filesystem::remove(dir / PlayFileName);
    std::filesystem::remove(dir / "ended");
    std::filesystem::remove(dir / "second");
    const std::string slow = Write("slow",
                                   "#!/bin/sh\n"
                                   "trap '/bin/sleep 0.3; : >\"$1\"; exit 1' " +
                                       std::string(signal) +
                                       "\n"
                                       "kill -" +
                                       signal + " 0\n/bin/sleep 5\n")
                                 .string();
    const std::string touch = Write("touch", "#!/bin/sh\n: >\"$1\"\n").string();
    const ChildResult result =
        Run({{slow, "", (dir / "ended").string()}, {touch, "", (dir / "second").string()}});
    EXPECT_TRUE(std::filesystem::exists(dir / "ended")) << signal << ": not waited for";
    EXPECT_FALSE(std::filesystem::exists(dir / "second")) << signal;
    EXPECT_NE(result.exit_code, 0) << signal;
  }
}

// A player that ran and ended with 126 or 127 itself (a wrapper that found
// no real player, and said so) is not taken for one the shell could not run.
TEST_F(PlayFileRun, APlayerThatRanMayEndWith127) {
  const std::string touch = Write("touch", "#!/bin/sh\n: >\"$1\"\n").string();
  const ChildResult result =
      Run({{Write("wrapper", "#!/bin/sh\nexit 127\n").string(), "", "/m/a.mod"},
           {touch, "", (dir / "second").string()}});
  EXPECT_EQ(result.report, "");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "second"));
}

}  // namespace
}  // namespace sonapick
