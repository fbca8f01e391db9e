// The Configuration: every setting read from the configuration file, named
// after its keyword. One instance lives for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "launch/player_settings.h"

namespace sonapick {

inline constexpr size_t MaxMasks = 15;
inline constexpr size_t MaxDirs = 15;
// Capacities of the texts, without their terminator.
inline constexpr size_t MaxPathLength = 143;
inline constexpr size_t MaxOptionsLength = 79;

struct Configuration {
  std::string Player;
  std::string Opts;
  std::array<PlayerEntry, PlayerTableSize> PlayerTable;
  std::vector<std::string> Masks;  // at most MaxMasks
  std::vector<std::string> Dirs;   // at most MaxDirs, no trailing "/"
  std::string SwapDir;
  bool SpawnDir = false;
  uint16_t VMode = VideoModeNotSet;
  uint16_t ShellVMode = VideoModeNotSet;
  uint16_t DOSVMode = VideoModeNotSet;
  std::string DataFile;
  bool DataFileGiven = false;  // a DataFile line set it
};

}  // namespace sonapick
