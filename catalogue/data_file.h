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
//
// Versions 1.0 and 2.0 are read (their records are the first 60 or 61 bytes
// of the FileRecord image; the rest starts zero, and 1.0 gets Format
// FormatPending); only 2.1 is written. The paths are 144 bytes apart although
// the block reserves 260 bytes per directory; the bytes no path occupies mean
// nothing and are written as zeros.
//
// A file is refused as a whole (result 0, nothing changed) when it announces
// more than 15 directories or 4096 records or a negative count, ends before
// the data it announces, holds a path that does not end within its 144 bytes,
// or a record whose DirIndex names no directory of the file or whose Format
// is neither a FormatId nor FormatPending, or a record whose FileName is not
// one plain name (empty, ".", "..", or holding a "/"). A FileName or
// Description without a NUL is cut to end inside its field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/files/file_system.h"

namespace sonapick {

inline constexpr char DataFileMagic[8] = {'S', 'N', 'P', 'K', 'c', 'a', 't', '\0'};
inline constexpr size_t DataFileHeaderSize = 10;
inline constexpr size_t DataFileDirSlot = 260;     // bytes reserved per directory
inline constexpr size_t DataFilePathStride = 144;  // distance between two paths
inline constexpr int DataFileMaxDirs = 15;
inline constexpr size_t DataFileRecordSize = 80;

// How a reading went; the values are the reader's specified results.
enum class DataFileStatus : int {
  Refused = 0,    // nothing usable was read; nothing changed
  Current = 1,    // a file of the current structure was read
  Converted = 2,  // a file of an older structure was read and converted
};

// Why a file was refused.
enum class DataFileProblem {
  None,
  Unsupported,  // missing, an unknown version, or counts past the limits
  Invalid,      // not a data file, or damaged or cut short
};

struct DataFileRead {
  DataFileStatus status = DataFileStatus::Refused;
  DataFileProblem problem = DataFileProblem::None;
  // The structure version, when the file got as far as naming one.
  bool version_read = false;
  uint8_t major = 0;
  uint8_t minor = 0;
};

// The data file and its new sibling are the program's own files: they are
// read, written, replaced and deleted under their exact names only
// (FileSystem::open_own), never as a case twin or an alias twin.
//
// Reads the data file. Current and Converted: the directory list, the records
// and OrderIndex 0..N-1 are the file's (later positions NoEntry); the TagList
// is left alone. Refused: both are unchanged. Prints nothing: the caller tells
// the user.
DataFileRead ReadDataFile(Catalogue& catalogue, std::vector<std::string>& dirs, FileSystem& fs,
                          std::string_view data_file);
// True when written; false when the file could not be created or a write
// fell short, and, without touching the file, when there are more than 15
// directories or the OrderIndex does not name a record at every position.
// The file is written whole to a new hidden file beside data_file (".NAME.new")
// that then replaces data_file in one move: a write that fails leaves the
// old data file as it was, and a link named data_file is replaced, never
// written through.
bool WriteDataFile(const Catalogue& catalogue, const std::vector<std::string>& dirs, FileSystem& fs,
                   std::string_view data_file);

}  // namespace sonapick
