// The identification pass over the catalogue.
#pragma once

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/file_system.h"

namespace sonapick {

// Opens, measures and identifies every record in RecordTable order; 0 when
// all were processed, 1 when the user pressed Esc (checked before each file).
// The path of a record is dirs[DirIndex] + "/" + FileName; a record whose
// DirIndex is not below dirs.size() is treated like a file that cannot be
// opened (SizeKB 0, nothing else changed).
int ReadFileInformation(Catalogue& catalogue, const std::vector<std::string>& dirs, FileSystem& fs);

// The process-wide spinner: its character and a backspace. Shared by the
// directory scan and the identification pass; its state persists across both.
extern char ProgressSpinner[3];

// Prints the process-wide progress spinner (its character and a backspace)
// and advances it: / - \ | and back to /.
void PrintProgressSpinner();

}  // namespace sonapick
