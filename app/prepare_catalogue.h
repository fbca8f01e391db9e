// Catalogue preparation at start-up: reuse the data file when it still
// matches the configured directories and the files on disk, otherwise scan
// the directories; identify, sort and save; then the browser's video mode,
// the player's directory and the launcher.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/program_end.h"
#include "app/startup.h"
#include "catalogue/catalogue.h"
#include "catalogue/prepared_catalogue.h"
#include "launch/launcher.h"
#include "platform/files/file_system.h"

namespace sonapick {

// Enumerates the plain files that match one pattern, one name per call, in
// the order the file system reports them. With first set a new search starts.
class MatchingFiles {
 public:
  explicit MatchingFiles(FileSystem& fs) : fs_(fs) {}
  bool NextMatchingFile(std::string_view pattern, std::string& name, bool first);

 private:
  FileSystem& fs_;
  std::vector<std::string> names_;
  size_t next_ = 0;
};

// Runs the whole preparation into prepared (its catalogue, the directory list
// its records name, the data file's path). Goes on when the browser may
// start; otherwise ends (255 when no file was found, 0 when the user pressed
// Esc while file information was read).
ProgramEnd PrepareCatalogue(StartupState& state, PreparedCatalogue& prepared, FileSystem& fs,
                            Launcher& launcher);

}  // namespace sonapick
