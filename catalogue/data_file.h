// The data file: the cached catalogue.
//
//   offset        size     field
//        0           8     magic "SNPKcat" and a zero byte
//        8           1     major version (2)
//        9           1     minor version (1)
//       10           2     directory count D (signed, little-endian)
//       12     260 x D     DirectoryBlock: path k at byte 144 x k, NUL-terminated
//  12+260D           2     record count N (signed)
//  14+260D  N x S bytes    records in list order; S = 80 (2.1), 61 (2.0), 60 (1.0)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/file_system.h"

namespace sonapick {

// 0: nothing usable was read (message printed); 1: a current file was read;
// 2: an older file was read and converted. On 1 and 2 the directory list, the
// records and OrderIndex 0..N-1 are the file's; on 0 both are unchanged.
int ReadDataFile(Catalogue& catalogue, std::vector<std::string>& dirs, FileSystem& fs,
                 std::string_view data_file, bool showVersion);
// 1 when written, 0 when the file could not be created. Prints nothing.
int WriteDataFile(const Catalogue& catalogue, const std::vector<std::string>& dirs,
                  FileSystem& fs, std::string_view data_file);

}  // namespace sonapick
