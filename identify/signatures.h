// Byte signatures.
//
// A file's format is decided from its first 2048 bytes alone (the
// HeaderBuffer): the SignatureTable is walked in order and the first row whose
// Length bytes at Offset equal its Signature gives the FormatId and, for the
// tracker modules that carry a channel tag, the channel count. Only a file
// that matches none of its rows is tried against the LaterSignatureTable, the
// later tracker formats (23 on): those rows can never take a file from a
// format of the first table. A file that matches no row of either is
// FormatId 0, the old 15-instrument module, which doubles as the catch-all
// for unknown files.
//
// Each SignatureRow is a 41-byte little-endian image:
//
//   offset  width  field
//        0      2  Format     FormatId a match gives; 0 ends the table
//        2      4  Offset     file position of the first signature byte
//        6     32  Signature  the bytes compared, zero padded
//       38      2  Length     how many bytes are compared (1 to 32)
//       40      1  Channels   channel count a match gives; 0 = the reader decides
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "catalogue/formats.h"

namespace sonapick {

inline constexpr size_t HeaderBufferSize = 2048;
// The start of the file being identified; zero past the end of a short file.
using HeaderBuffer = std::array<uint8_t, HeaderBufferSize>;

struct [[gnu::packed]] SignatureRow {
  uint16_t Format;
  uint32_t Offset;
  char Signature[32];
  uint16_t Length;
  uint8_t Channels;
};
static_assert(sizeof(SignatureRow) == 41);
static_assert(offsetof(SignatureRow, Offset) == 2);
static_assert(offsetof(SignatureRow, Signature) == 6);
static_assert(offsetof(SignatureRow, Length) == 38);
static_assert(offsetof(SignatureRow, Channels) == 40);

inline constexpr size_t SignatureRowCount = 36;
// The 36 rows in matching order, then the zero row.
extern const SignatureRow SignatureTable[SignatureRowCount + 1];

inline constexpr size_t LaterSignatureRowCount = 9;
// One row per later format, then the zero row.
extern const SignatureRow LaterSignatureTable[LaterSignatureRowCount + 1];

struct Detection {
  uint8_t format = 0;
  // The matched row's channel count; meaningful only when matched.
  uint8_t channels = 0;
  bool matched = false;
};

// The first row that matches the header, the SignatureTable's before the
// LaterSignatureTable's, or FormatId 0 unmatched.
Detection DetectFormat(const HeaderBuffer& header);

}  // namespace sonapick
