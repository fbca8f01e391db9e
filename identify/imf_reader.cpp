// Imago Orpheus modules ("IM10" at 60; little-endian):
//
//   offset     width  field
//        0        32  song name, NUL-ended, at most 31 bytes
//       32         2  order count
//       34         2  pattern count p
//       36         2  instrument count
//   64 + 16k      16  channel k's settings (k < 32); its status at byte 15:
//                     0 on, 1 muted, 2 off
//      576       256  order list
//      832            p patterns: length (2, the 4 header bytes included),
//                     row count (2), packed rows
//
// The counts: Channels is the number of the last channel that is not off.
// Patterns is the number of the last pattern whose 4-byte header the file
// holds with a row count of 1 to 1024, each found at the previous one's
// position plus its length (at least 4). Instruments is the header's
// instrument count.
#include <algorithm>

#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr size_t kTitleLength = 31;
constexpr size_t kPatternCountAt = 34;
constexpr size_t kInstrumentCountAt = 36;
constexpr size_t kChannelsAt = 64;
constexpr size_t kChannelSize = 16;
constexpr size_t kChannelStatusAt = 15;
constexpr size_t kChannelSlots = 32;
constexpr uint8_t kChannelOff = 2;
constexpr uint64_t kPatternsAt = 832;
constexpr size_t kPatternHeaderSize = 4;
constexpr uint16_t kMaxRows = 1024;

}  // namespace

void ReadImf(ReaderInput& in) {
  FileRecord& record = in.record;
  const HeaderBuffer& header = in.header;
  SetDescription(record, header.data(), kTitleLength);

  uint8_t channels = 0;
  for (size_t c = 0; c < kChannelSlots; ++c)
    if (header[kChannelsAt + kChannelSize * c + kChannelStatusAt] != kChannelOff)
      channels = static_cast<uint8_t>(c + 1);
  record.Channels = channels;
  record.Instruments = Capped(u16le(header, kInstrumentCountAt));

  const uint16_t count = u16le(header, kPatternCountAt);
  uint64_t at = kPatternsAt;
  int last = 0;
  for (int k = 0; k < count && last < 255; ++k) {
    uint8_t pattern[kPatternHeaderSize];
    in.file.seek(at);
    if (in.file.read(pattern) < kPatternHeaderSize) break;
    const uint16_t rows = u16le(pattern, 2);
    if (rows >= 1 && rows <= kMaxRows) last = k + 1;
    at += std::max<uint16_t>(u16le(pattern, 0), kPatternHeaderSize);
  }
  record.Patterns = static_cast<uint8_t>(last);
}

}  // namespace sonapick
