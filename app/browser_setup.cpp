/*
 * Turns the configuration and the host's start-up state into what the browser runs with: a text
 * mode put on the screen, and settings made of plain copies, a directory cut from the player's
 * command and a shell chosen by fallback.
 */
#include "app/browser_setup.h"

#include <optional>

#include "platform/files/paths.h"

namespace sonapick {

void enter_browser_video_mode(Screen& screen, const Configuration& config) {
  if (config.VMode == VideoModeNotSet) return;
  // The mask drops the high byte: 0x0155 enters mode 0x55.
  screen.textmode(static_cast<uint8_t>(config.VMode & 0xFF));
}

std::string player_directory(const std::string& Player) {
  const PathParts player = split_path(Player);
  // "/opt/Players/mp -x" gives "/opt/Players/" here, and loses its last "/" below.
  std::string dir = player.drive + player.dir;
  // The root keeps its "/"; only a player given without a directory has none.
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

PlayerSettings make_player_settings(const Configuration& config, const HostState& host,
                                    Environment& env) {
  PlayerSettings settings;
  settings.Player = config.Player;
  settings.Opts = config.Opts;
  settings.PlayerTable = config.PlayerTable;
  settings.SpawnDir = config.SpawnDir;
  settings.PlayerDir = player_directory(config.Player);
  settings.StartupDir = host.StartupDir;
  settings.VMode = config.VMode;
  settings.ShellVMode = config.ShellVMode;
  settings.DOSVMode = config.DOSVMode;
  // An empty COMSPEC falls through like an unset one, so Shell never ends up empty.
  if (host.comspec && !host.comspec->empty()) {
    settings.Shell = *host.comspec;
  } else if (std::optional<std::string> shell = env.get("SHELL"); shell && !shell->empty()) {
    settings.Shell = *shell;
  } else {
    settings.Shell = "/bin/sh";
  }
  return settings;
}

}  // namespace sonapick
