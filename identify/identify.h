// The identification pass over the catalogue.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/files/file_system.h"

namespace sonapick {

// How a pass ended; the values are the pass's specified results.
enum class PassResult : int {
  Completed = 0,  // every record was processed
  Stopped = 1,    // the progress callback asked to stop
};

// Called before each file of the pass is opened; false stops the pass before
// that file. The caller owns what the user sees (the spinner) and the keys.
using PassProgress = std::function<bool()>;

// Called while a file is being read, before each of its reads after the
// header's (which follows the progress call at once), so that a stop is seen
// even within a file that takes long; false stops the pass. It may be called thousands of times a
// second: it should be cheap (check a clock before polling anything).
using PassCheck = std::function<bool()>;

// Opens, measures and identifies every record in RecordTable order, inside
// one pass of the file system (each directory listed once). The path of a
// record is its FileName in dirs[DirIndex] (join_path); a record whose
// DirIndex is not below dirs.size() is treated like a file that cannot be
// opened (SizeKB 0, nothing else changed). A stop, before a file or within one, leaves that
// record and every later one as they were.
PassResult ReadFileInformation(Catalogue& catalogue, const std::vector<std::string>& dirs,
                               FileSystem& fs, const PassProgress& before_each_file,
                               const PassCheck& while_reading = nullptr);

}  // namespace sonapick
