// What the browser starts with, once the catalogue is ready: its video mode
// and the settings it plays and shells out with.
#pragma once

#include <string>

#include "app/configuration.h"
#include "app/startup.h"
#include "console/screen.h"
#include "launch/player_settings.h"
#include "platform/files/file_system.h"

namespace sonapick {

// The browser's video mode (VMode's low byte) on screen, when one is set.
void enter_browser_video_mode(Screen& screen, const Configuration& config);

// PlayerDir: the directory of the default player's command, without a
// trailing "/" except for the root; empty for a player given without a
// directory. The command keeps its letter case: on a case-sensitive host an
// upper-cased command line would run something else.
std::string player_directory(const std::string& Player);

// The settings the browser plays and shells out with, from the configuration
// and the host. The shell is COMSPEC, else SHELL, else /bin/sh.
PlayerSettings make_player_settings(const Configuration& config, const HostState& host,
                                    Environment& env);

}  // namespace sonapick
