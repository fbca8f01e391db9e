// What the browser needs to run players and the shell, taken from the
// configuration and the start-up: one value, built once before the browser
// starts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace sonapick {

inline constexpr uint16_t VideoModeNotSet = 0xFFFF;
inline constexpr size_t PlayerTableSize = 32;

struct PlayerEntry {
  std::string player;  // empty: no player of its own for this format
  std::string options;
};

struct PlayerSettings {
  // The default player and its options, as the user wrote them.
  std::string Player;
  std::string Opts;
  // A player and options of its own per format (by FormatId; 0 to 31).
  std::array<PlayerEntry, PlayerTableSize> PlayerTable;
  // Players run from PlayerDir (the default player's directory, without a
  // trailing "/"); StartupDir is the current directory at start.
  bool SpawnDir = false;
  std::string PlayerDir;
  std::string StartupDir;
  // The command interpreter for the DOS shell: COMSPEC, else SHELL, else
  // /bin/sh.
  std::string Shell;
  // Video modes for the browser, the players and the shell.
  uint16_t VMode = VideoModeNotSet;
  uint16_t ShellVMode = VideoModeNotSet;
  uint16_t DOSVMode = VideoModeNotSet;

  // The player and options for a record of the given format: the format's
  // own player with its own options (even empty ones) when it has one,
  // otherwise Player with Opts.
  PlayerEntry PlayerFor(uint8_t format) const {
    if (format < PlayerTable.size() && !PlayerTable[format].player.empty())
      return PlayerTable[format];
    return {Player, Opts};
  }
};

}  // namespace sonapick
