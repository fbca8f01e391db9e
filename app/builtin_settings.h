// The settings of a run that names its folders on the command line where no
// configuration file exists: every identified format's mask, and as players
// the Debian players found through PATH, each with the options it plays on
// a terminal with.
#pragma once

#include <string>
#include <vector>

#include "app/configuration.h"
#include "platform/files/file_system.h"

namespace sonapick {

struct BuiltinSettings {
  Configuration config;
  std::vector<std::string> found;    // the players found, as paths
  std::vector<std::string> missing;  // the players' names not found
};

// The masks of every format, each once. A format whose player is missing
// plays through the first player found (openmpt123, timidity, adplay, play
// in turn); with none found, every format names openmpt123, so that a play
// says what is missing as any failing player does.
BuiltinSettings builtin_settings(Environment& env);

}  // namespace sonapick
