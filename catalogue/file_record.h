// FileRecord: one catalogued file, 80 bytes. Its byte image is also the
// record of the data file, so the layout below is binding:
//
//   offset  width  field
//        0      2  DirIndex     index into the directory list
//        2     13  FileName     DOS 8.3 name, upper case, NUL-terminated
//       15     41  Description  title or format text, NUL-terminated
//       56      2  SizeKB       file length / 1024, low 16 bits
//       58      1  Instruments
//       59      1  Patterns
//       60      1  Format       FormatId 0..31, or FormatPending
//       61      1  Channels     0 = unknown
//       62     18  Reserved     always zero
//
// Multi-byte fields are little-endian; the host must be too.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace sonapick {

inline constexpr uint8_t FormatPending = 0xFF;

struct FileRecord {
  uint16_t DirIndex;
  char FileName[13];
  char Description[41];
  uint16_t SizeKB;
  uint8_t Instruments;
  uint8_t Patterns;
  uint8_t Format;
  uint8_t Channels;
  uint8_t Reserved[18];
};

static_assert(std::endian::native == std::endian::little, "the record image is little-endian");
static_assert(std::is_standard_layout_v<FileRecord>);
static_assert(std::is_trivially_copyable_v<FileRecord>);
static_assert(sizeof(FileRecord) == 80);
static_assert(offsetof(FileRecord, DirIndex) == 0);
static_assert(offsetof(FileRecord, FileName) == 2);
static_assert(offsetof(FileRecord, Description) == 15);
static_assert(offsetof(FileRecord, SizeKB) == 56);
static_assert(offsetof(FileRecord, Instruments) == 58);
static_assert(offsetof(FileRecord, Patterns) == 59);
static_assert(offsetof(FileRecord, Format) == 60);
static_assert(offsetof(FileRecord, Channels) == 61);
static_assert(offsetof(FileRecord, Reserved) == 62);

}  // namespace sonapick
