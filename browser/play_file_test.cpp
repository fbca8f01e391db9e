#include "browser/play_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/terminal/process_posix.h"

namespace sonapick {
namespace {

TEST(ShellQuote, Cases) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain.mod", "'plain.mod'"},
      {"a'b.mod", "'a'\\''b.mod'"},
      {"", "''"},
      {"''", "''\\'''\\'''"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(ShellQuote(in), want) << in;
}

TEST(PlayFileText, LinesInOrderWithTwoBlanksForEmptyOptions) {
  EXPECT_EQ(PlayFileText({{"mp", "", "/m/A.MOD"}, {"/p/s3m play", "-l 2", "/m/B.S3M"}}),
            "@echo off\n"
            "mp  '/m/A.MOD'\n"
            "/p/s3m play -l 2 '/m/B.S3M'\n"
            "exit\n");
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The play file run by the real /bin/sh: every hostile name reaches the
// player as exactly one unchanged argument, nothing else runs, and the
// "@echo off" line says nothing.
TEST(PlayFileRun, HostileNamesReachThePlayerUnchanged) {
  char pattern[] = "/tmp/sonapick-play-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path player = dir / "rec";
  const std::filesystem::path out = dir / "args";
  {
    std::ofstream script(player);
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" << out.string()
           << "'\n";
  }
  ::chmod(player.c_str(), 0755);

  const std::vector<std::string> names = {
      "$(touch x).mod", "a'b.mod",       "semi;colon.mod", "-rf.mod",   "new\nline.mod",
      "esc\x1B[2J.mod", "`touch y`.mod", "sp ace.mod",     "star*.mod", "back\\slash.mod",
      "\"dq\".mod",     "tab\there.mod", "amp&.mod"};
  std::vector<PlayLine> lines;
  std::string want;
  for (const std::string& name : names) {
    lines.push_back({player.string(), "-o  -v", (dir / name).string()});
    want += std::string("-o") + '\0' + "-v" + '\0' + (dir / name).string() + '\0';
  }
  const std::filesystem::path play_file = dir / PlayFileName;
  {
    std::ofstream file(play_file, std::ios::binary);
    file << PlayFileText(lines);
  }
  const std::filesystem::path errors = dir / "stderr";
  PosixProcessRunner runner;
  const int result = runner.run(
      "/bin/sh", {"sh", "-c",
                  // No PATH: the play file needs nothing but the shell.
                  "PATH=/nonexistent\nexec 2>'" + errors.string() + "'\n" + RunPlayFileScript, "sh",
                  play_file.string()});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadAll(out), want);
  EXPECT_EQ(ReadAll(errors), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
  EXPECT_FALSE(std::filesystem::exists(dir / "y"));
  EXPECT_FALSE(std::filesystem::exists("x"));
  std::filesystem::remove_all(dir);
}

TEST(PlayFileRun, ExitEndsThePlayAndAFailingPlayerDoesNotStopIt) {
  char pattern[] = "/tmp/sonapick-play-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path play_file = dir / PlayFileName;
  {
    std::ofstream file(play_file, std::ios::binary);
    file << PlayFileText({{"false", "", "a"}, {"touch", "", (dir / "second").string()}})
         << "touch '" << (dir / "after-exit").string() << "'\n";
  }
  PosixProcessRunner runner;
  runner.run("/bin/sh", {"sh", "-c", RunPlayFileScript, "sh", play_file.string()});
  EXPECT_TRUE(std::filesystem::exists(dir / "second"));
  EXPECT_FALSE(std::filesystem::exists(dir / "after-exit"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sonapick
