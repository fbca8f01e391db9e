/*
 * Checks the path rules with tables of inputs and expected results, touching no real files. The
 * first two tests cover the splits, the last one joining and the form in which directories are
 * kept. Failures print the input, which tells the rows apart.
 */
#include "platform/files/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonapick {
namespace {

TEST(Paths, SplitIntoFourParts) {
  struct {
    const char* path;
    PathParts want;
  } cases[] = {
      {"/SOUND/SONAPICK.EXE", {"", "/SOUND/", "SONAPICK", ".EXE"}},
      {"/USR/BIN/SONAPICK", {"", "/USR/BIN/", "SONAPICK", ""}},
      {"/A.B/C", {"", "/A.B/", "C", ""}},
      {"MY.CFG", {"", "", "MY", ".CFG"}},
      {"A/B.C.D", {"", "A/", "B.C", ".D"}},
      {"/", {"", "/", "", ""}},
      {"", {"", "", "", ""}},
  };
  for (const auto& test : cases) {
    PathParts got = split_path(test.path);
    // The parts are compared as one list, so a failure shows them side by side, including a
    // character that landed in the wrong part.
    EXPECT_EQ(
        std::vector<std::string>({got.drive, got.dir, got.name, got.ext}),
        std::vector<std::string>({test.want.drive, test.want.dir, test.want.name, test.want.ext}))
        << test.path;
  }
}

TEST(Paths, SplitAtTheLastComponent) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  };
  // A trailing "/" leaves an empty name, and a "/" at the very start stays as the directory.
  const Case cases[] = {{"DIR/*.MOD", "DIR", "*.MOD"},
                        {"*.MOD", "", "*.MOD"},
                        {"/*.MOD", "/", "*.MOD"},
                        {"/a/b/c", "/a/b", "c"},
                        {"dir/", "dir", ""}};
  for (const Case& c : cases) {
    LastComponent split = split_last_component(c.path);
    EXPECT_EQ(split.dir, c.dir) << c.path;
    EXPECT_EQ(split.name, c.name) << c.path;
  }
}

TEST(Paths, JoinAndTheStoredFormOfADirectory) {
  struct {
    const char* dir;
    const char* name;
    const char* joined;
  } const joins[] = {
      {"/music/mods", "SONG.MOD", "/music/mods/SONG.MOD"},
      {"", "SONG.MOD", "/SONG.MOD"},  // the root, as it is kept
      {"/", "SONG.MOD", "/SONG.MOD"},
      {"/players/", "SNPKPLAY.BAT", "/players/SNPKPLAY.BAT"},
      {".", "*.MOD", "./*.MOD"},
      {"rel", "*.*", "rel/*.*"},
  };
  for (const auto& c : joins) EXPECT_EQ(join_path(c.dir, c.name), c.joined) << c.dir;

  // The path column is the way there and back. "/" is kept as "" and returns as "/"; "" returns as
  // "/" too, while "//" loses just one slash.
  struct {
    const char* dir;
    const char* stored;
    const char* path;
  } const kept[] = {
      {"/mods/", "/mods", "/mods"},
      {"/mods", "/mods", "/mods"},
      {"/", "", "/"},
      {"//", "/", "/"},
      {".", ".", "."},
      {"", "", "/"},
  };
  for (const auto& c : kept) {
    EXPECT_EQ(stored_dir(c.dir), c.stored) << c.dir;
    // The inner call's string lives until the comparison is done, so the view into it stays valid.
    EXPECT_EQ(stored_dir_path(stored_dir(c.dir)), c.path) << c.dir;
  }
}

}  // namespace
}  // namespace sonapick
