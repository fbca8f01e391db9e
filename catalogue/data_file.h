// The data file: the cached catalogue. All integers are little-endian.
//
// Structure 2.1, written while the catalogue fits it: at most 15
// directories, 4096 records, and no directory path longer than 143 bytes.
//
//   offset        size     field
//        0           8     magic "SNPKcat" and a zero byte
//        8           1     major version (2)
//        9           1     minor version (1)
//       10           2     directory count D (signed)
//       12     260 x D     DirectoryBlock: path k at byte 144 x k, NUL-terminated
//  12+260D           2     record count N (signed)
//  14+260D  N x S bytes    records in list order; S = 80 (2.1), 61 (2.0), 60 (1.0)
//
// Versions 1.0 and 2.0 are read (their records are the first 60 or 61 bytes
// of the FileRecord image; the rest starts zero, and 1.0 gets Format
// FormatPending). The paths are 144 bytes apart although the block reserves
// 260 bytes per directory; the bytes no path occupies mean nothing and are
// written as zeros. Host names are not kept: the start-up learns them from
// the directory listings.
//
// Structure 3.0, written for a catalogue beyond 2.1 (the same magic, so that
// a reader of 2.1 alone finds a version it does not know and refuses it):
//
//   offset        size     field
//        0           8     magic "SNPKcat" and a zero byte
//        8           1     major version (3)
//        9           1     minor version (0)
//       10           4     directory count D (unsigned), at most 65536
//       14           4     PathBytes: the length of the path block
//       18           4     record count N (unsigned)
//       22           4     NameBytes: the length of the host name block
//       26   PathBytes     the D directory paths, each followed by a NUL
//  26+PathBytes  80 x N    records in list order, as in 2.1
//  ...       NameBytes     the N host names in the records' order, each
//                          followed by a NUL (an empty one: not known)
//
// In either structure a directory path is written up to its first NUL (a
// host path has none), the root directory as the empty text.
//
// A file is refused as a whole (result 0, nothing changed) when it
// announces more directories or records than its structure holds (2.1: 15
// and 4096; 3.0: 65536 directories) or a negative count, ends before the
// data it announces, holds a path that does not end within its 144 bytes
// (2.1) or a path block that does not hold D paths (3.0), a record whose
// DirIndex names no directory of the file or whose Format is neither a
// FormatId nor FormatPending, a record whose FileName is not one plain name
// (empty, ".", "..", or holding a "/"), or a host name block that does not
// hold N names or holds one that is neither empty nor one plain name. A
// FileName or Description without a NUL is cut to end inside its field.
// Bytes after the data are ignored.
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
inline constexpr size_t DataFileRecordSize = 80;
// Structure 2.1.
inline constexpr size_t DataFileDirSlot = 260;     // bytes reserved per directory
inline constexpr size_t DataFilePathStride = 144;  // distance between two paths
inline constexpr int DataFileMaxDirs = 15;
inline constexpr uint32_t DataFileMaxRecords = 4096;
// Structure 3.0: the header with its four counts.
inline constexpr size_t DataFileOpenHeaderSize = 26;

// How a reading went; the values are the reader's specified results.
enum class DataFileStatus : int {
  Refused = 0,    // nothing usable was read; nothing changed
  Current = 1,    // a file of a current structure (2.1 or 3.0) was read
  Converted = 2,  // a file of an older structure was read and converted
};

// Why a file was refused.
enum class DataFileProblem {
  None,
  Unsupported,  // missing, an unknown version, or counts past the limits
  Invalid,      // not a data file, or damaged or cut short
};

// What a reading saw of a data file it took: its length and a digest of its
// bytes, so that a write of the same catalogue can tell without reading the
// file again that it would change nothing. A length of -1: nothing seen.
struct DataFileSeen {
  int64_t length = -1;
  uint64_t digest = 0;
};

struct DataFileRead {
  DataFileStatus status = DataFileStatus::Refused;
  DataFileProblem problem = DataFileProblem::None;
  // The structure version, when the file got as far as naming one.
  bool version_read = false;
  uint8_t major = 0;
  uint8_t minor = 0;
  // Current and Converted: the file as it was read.
  DataFileSeen seen = {};
};

struct DataFileVersion {
  uint8_t major;
  uint8_t minor;
  bool operator==(const DataFileVersion&) const = default;
};

// The data file and its new sibling are the program's own files: they are
// read, written, replaced and deleted under their exact names only
// (FileSystem::open_own), never as a case twin or an alias twin.
//
// Reads the data file. Current and Converted: the directory list, the
// records with their host names (empty from structures before 3.0) and
// OrderIndex 0..N-1 are the file's; the tags of records that are still there
// are kept. Refused: both are unchanged. Prints nothing: the caller tells
// the user.
DataFileRead ReadDataFile(Catalogue& catalogue, std::vector<std::string>& dirs, FileSystem& fs,
                          std::string_view data_file);
// The structure WriteDataFile writes for a catalogue: 2.1 where it fits, else 3.0.
DataFileVersion data_file_version_for(const Catalogue& catalogue,
                                      const std::vector<std::string>& dirs);
// True when written, or when data_file holds these bytes already (then it is
// left alone: told by seen, the reading of data_file that this start made,
// where there was one, else by reading the file); false when the file could not be created or a
// write fell short, and, without touching the file, when there are more than 65536 directories, the
// OrderIndex does not list every record, or the texts outgrow structure 3.0's 32-bit lengths. The
// file is written whole to a new hidden file beside data_file (".NAME.new") that then replaces
// data_file in one move: a write that fails leaves the old data file as it was, and a link named
// data_file is replaced, never written through.
bool WriteDataFile(const Catalogue& catalogue, const std::vector<std::string>& dirs, FileSystem& fs,
                   std::string_view data_file, const DataFileSeen& seen = {});

}  // namespace sonapick
