// General DigiMusic modules ("GDM" 0xFE at 0, "GMFS" at 71; little-endian):
//
//   offset  width  field
//        4     32  song title, NUL-ended
//       81     32  channel pan positions; 0xFF: no such channel
//      123      4  pattern data offset
//      127      1  pattern count - 1
//      136      1  sample count - 1
//
// A stored pattern is its 16-bit length (the two length bytes included)
// and its packed rows. The counts: Channels is the number of pan positions
// before the first 0xFF. GDM has no instruments: Instruments is the sample
// count. Patterns counts the stored patterns, up to the header's count, that
// begin at least 3 bytes before the file's end, each found at the previous
// one's position plus its length (at least 2).
#include <algorithm>

#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr size_t kTitleAt = 4;
constexpr size_t kTitleLength = 32;
constexpr size_t kPanAt = 81;
constexpr size_t kPanPositions = 32;
constexpr uint8_t kNoChannel = 0xFF;
constexpr size_t kPatternsAt = 123;
constexpr size_t kPatternCountAt = 127;
constexpr size_t kSampleCountAt = 136;
constexpr size_t kLeastPattern = 3;
constexpr uint16_t kLengthSize = 2;

}  // namespace

void ReadGdm(ReaderInput& in) {
  FileRecord& record = in.record;
  const HeaderBuffer& header = in.header;
  SetDescription(record, header.data() + kTitleAt, kTitleLength);

  size_t channels = 0;
  while (channels < kPanPositions && header[kPanAt + channels] != kNoChannel) ++channels;
  record.Channels = static_cast<uint8_t>(channels);
  record.Instruments = Capped(header[kSampleCountAt] + 1u);

  const int count = header[kPatternCountAt] + 1;
  uint64_t at = u32le(header, kPatternsAt);
  int stored = 0;
  while (stored < count && stored < 255) {
    uint8_t start[kLeastPattern];
    in.file.seek(at);
    if (in.file.read(start) < kLeastPattern) break;
    ++stored;
    at += std::max(u16le(start, 0), kLengthSize);
  }
  record.Patterns = static_cast<uint8_t>(stored);
}

}  // namespace sonapick
