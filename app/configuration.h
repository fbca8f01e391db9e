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

struct Configuration;
// Whether directory line k reads the folders below too (a Tree line).
bool IsTreeDir(const Configuration& config, size_t k);

struct Configuration {
  std::string Player;
  std::string Opts;
  std::array<PlayerEntry, PlayerTableSize> PlayerTable;
  std::vector<std::string> Masks;  // at most MaxMasks
  // The directories of the Dir (DefDir) and Tree lines in file order, at
  // most MaxDirs, no trailing "/".
  std::vector<std::string> Dirs;
  // TreeDirs[k]: Dirs[k] came from a Tree line, and every folder below it is
  // read too. Missing places are false.
  std::vector<bool> TreeDirs;
  std::string SwapDir;
  bool SpawnDir = false;
  uint16_t VMode = VideoModeNotSet;
  uint16_t ShellVMode = VideoModeNotSet;
  uint16_t DOSVMode = VideoModeNotSet;
  std::string DataFile;
  bool data_file_given = false;  // a DataFile line set it
};

inline bool IsTreeDir(const Configuration& config, size_t k) {
  return k < config.TreeDirs.size() && config.TreeDirs[k];
}

}  // namespace sonapick
