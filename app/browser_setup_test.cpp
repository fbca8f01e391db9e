/*
 * Runs the start-up helpers against a screen device and an environment held in memory, so no real
 * terminal or host variable takes part. The settings test first checks one configuration field by
 * field, then reuses it while only the shell's sources change.
 */
#include "app/browser_setup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "platform/files/memory_file_system.h"
#include "platform/terminal/memory_screen_device.h"

namespace sonapick {
namespace {

TEST(BrowserSetup, VideoMode) {
  MemoryScreenDevice device(80, 25);
  Console console(&device);
  Configuration config;
  enter_browser_video_mode(console.screen(), config);
  EXPECT_TRUE(device.modes.empty()) << "no mode set, none entered";

  config.VMode = 0x0155;  // only the low byte counts: 132x25
  enter_browser_video_mode(console.screen(), config);
  // Stops the test here if no mode was entered, since back() on an empty list is undefined.
  ASSERT_FALSE(device.modes.empty());
  EXPECT_EQ(device.modes.back(), 0x55);
  EXPECT_EQ(console.info().cols, 132);
}

TEST(BrowserSetup, PlayerDirectory) {
  struct {
    const char* player;
    const char* dir;
  } const cases[] = {
      {"/opt/Players/mp -x", "/opt/Players"},  // the command keeps its case
      {"/mp", "/"},                            // the root keeps its "/"
      {"mp", ""},
      {"bin/mp", "bin"},
  };
  for (const auto& c : cases) EXPECT_EQ(player_directory(c.player), c.dir) << c.player;
}

TEST(PlayerSettings, FromTheConfigurationAndTheStartUp) {
  Configuration config;
  config.Player = "/opt/Players/mp";
  config.Opts = "-q";
  // Only entry 15 gets a player of its own, so the other indexes show what the default gives.
  config.PlayerTable[15] = {"s3mplay", ""};
  config.SpawnDir = true;
  config.VMode = 0x55;
  config.DOSVMode = 3;
  HostState host;
  host.StartupDir = "/home/me";
  MemoryEnvironment env;
  PlayerSettings settings = make_player_settings(config, host, env);
  EXPECT_EQ(settings.Player, "/opt/Players/mp");
  EXPECT_EQ(settings.PlayerFor(15).player, "s3mplay");
  EXPECT_EQ(settings.PlayerFor(15).options, "") << "a format's own player never takes Opts";
  EXPECT_EQ(settings.PlayerFor(1).options, "-q");
  // 200 lies beyond the table's last index, 31, and must still give the default player.
  EXPECT_EQ(settings.PlayerFor(200).player, "/opt/Players/mp");
  EXPECT_TRUE(settings.SpawnDir);
  EXPECT_EQ(settings.PlayerDir, "/opt/Players");
  EXPECT_EQ(settings.StartupDir, "/home/me");
  EXPECT_EQ(settings.VMode, 0x55);
  // ShellVMode was not set above, so the copy has to carry the "not set" value through unchanged.
  EXPECT_EQ(settings.ShellVMode, VideoModeNotSet);
  EXPECT_EQ(settings.DOSVMode, 3);

  // The shell: COMSPEC, else SHELL, else /bin/sh; an empty value counts as unset.
  struct {
    // nullopt stands for an unset COMSPEC, "" for one that is set but empty; the cases cover both.
    std::optional<std::string> comspec;
    std::vector<std::pair<std::string, std::string>> variables;
    const char* shell;
  } const shells[] = {
      {"/bin/dash", {{"SHELL", "/bin/bash"}}, "/bin/dash"},
      {std::nullopt, {{"SHELL", "/bin/bash"}}, "/bin/bash"},
      {"", {{"SHELL", ""}}, "/bin/sh"},
      {std::nullopt, {}, "/bin/sh"},
  };
  for (const auto& c : shells) {
    // COMSPEC and the variables are both replaced whole, so that no case inherits a shell from the
    // one before.
    host.comspec = c.comspec;
    env.variables = c.variables;
    EXPECT_EQ(make_player_settings(config, host, env).Shell, c.shell);
  }
}

}  // namespace
}  // namespace sonapick
