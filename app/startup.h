// The start-up state: what the command line, the environment and the screen
// give the program before the configuration is read, and the steps that fill
// it. Everything lives for the whole run; later stages read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/configuration.h"
#include "app/path_parts.h"
#include "app/program_end.h"
#include "browser/list_geometry.h"
#include "launch/player_settings.h"
#include "platform/files/file_system.h"

namespace sonapick {

struct StartupState {
  Configuration config;
  bool ForcedRebuild = false;  // -r: build the data file anew
  bool ForcedRescan = false;   // -u: read every file's information again
  std::string ConfigFileName;
  PathParts program;  // the program's own path, split, in its host letter case
  std::string StartupDir;
  std::string PlayerDir;  // the default player's directory, without a trailing "/"
  std::optional<std::string> Comspec;
  ListGeometry geometry;
  uint16_t CurrentPage = 1;
};

// The whole start-up after the catalogue store exists: the banner, the list
// geometry, the host state, the switches, the choice of the configuration
// file and its reading. Goes on, or ends (0 after the help switch, 255 after
// an error message).
ProgramEnd StartUp(StartupState& state, int argc, const char* const* argv, FileSystem& fs,
                   Environment& env);

// Reads the program's path, the command interpreter and the current
// directory from the host, and names the configuration file after the
// program ("%s%s%s.CFG"). Paths keep their host letter case; messages show
// them upper-cased.
void RecordHostState(StartupState& state, FileSystem& fs, Environment& env);

// Handles arguments 1 to argc-1 in order, printing each switch's message.
// Goes on, or ends with 0 after the help switch or with 255 after refusing a
// configuration file name that is too long.
ProgramEnd HandleSwitches(StartupState& state, int argc, const char* const* argv);

// The settings the browser plays and shells out with, from the configuration
// and the start-up. The shell is COMSPEC, else SHELL, else /bin/sh.
PlayerSettings MakePlayerSettings(const StartupState& state, Environment& env);
// The user's trash: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash; empty
// when neither names an absolute directory.
std::string TrashDirectory(Environment& env);

// When ConfigFileName names no existing file (hidden files count), it
// becomes SONAPICK.CFG in the program's directory, silently, and when that
// is missing too, the configuration home (ConfigHomeFile). Gives every
// place tried when none exists (then ConfigFileName is SONAPICK.CFG beside
// the program), else nothing.
std::vector<std::string> ChooseExistingConfigFile(StartupState& state, FileSystem& fs,
                                                  Environment& env);
// $XDG_CONFIG_HOME/sonapick/sonapick.cfg, else ~/.config/sonapick/sonapick.cfg:
// the configuration of an installed program, whose own directory a user
// cannot write. Empty when neither variable names an absolute directory.
std::string ConfigHomeFile(Environment& env);

}  // namespace sonapick
