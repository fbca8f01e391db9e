// The browser: the list screen and its key loop, from the prepared
// catalogue to the user's Esc. Plays files through the configured players,
// runs the DOS shell, and deletes files (into the user's trash where it can).
#pragma once

#include <string>

#include "catalogue/prepared_catalogue.h"
#include "console/console.h"
#include "launch/player_settings.h"
#include "platform/files/file_system.h"
#include "platform/terminal/error_output.h"
#include "platform/terminal/full_screen.h"
#include "platform/terminal/process.h"

namespace sonapick {

// What the browser runs on.
struct BrowserHost {
  Console* console = nullptr;
  FullScreen* full_screen = nullptr;
  FileSystem* files = nullptr;
  // Runs the players and the shell.
  ProcessRunner* processes = nullptr;
  ErrorOutput* errors = nullptr;
  // A freedesktop.org trash directory ($XDG_DATA_HOME/Trash); deleted files
  // go there when it is on their file system. Empty: files are deleted.
  std::string trash_dir;
};

// Shows the catalogue until the user presses Esc; gives the exit code (0).
int RunBrowser(BrowserHost& host, PreparedCatalogue& prepared, const PlayerSettings& settings);

}  // namespace sonapick
