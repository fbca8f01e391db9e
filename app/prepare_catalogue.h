// Catalogue preparation at start-up: reuse the data file when it still
// matches the configured directories and the files on disk, otherwise scan
// the directories; identify, sort and save.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/configuration.h"
#include "app/program_end.h"
#include "app/startup.h"
#include "catalogue/catalogue.h"
#include "catalogue/prepared_catalogue.h"
#include "console/console.h"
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

// What the preparation made.
struct CataloguePreparation {
  ProgramEnd end;  // set when the program ends here
  // The catalogue in the store, the directory list its records name and the
  // data file's path.
  PreparedCatalogue prepared;
  // Built anew from a scan of the directories (switch r, a refused data
  // file, a count that differs, or none there).
  bool rebuilt = false;
};

// Runs the whole preparation into store, from the configuration's
// directories, masks and data file, the name of the configuration file (the
// data file's default is named after it) and switches r and u, printing the
// log on console. Goes on when the browser may start; otherwise ends (255
// when no file was found, 0 when the user pressed Esc while file
// information was read).
CataloguePreparation prepare_catalogue(Console& console, const Configuration& config,
                                       const std::string& ConfigFileName, const Switches& switches,
                                       Catalogue& store, FileSystem& fs);

}  // namespace sonapick
